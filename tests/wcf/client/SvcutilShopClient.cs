// SvcutilShopClient: compiled together with the client that Mono's svcutil
// generated from fault_service's own WSDL (GET <address>?wsdl), and run
// against that fault_service: Get(7) replies, Get(42) is caught as
// FaultException<NotFoundFault> with its detail and inner chain.
//
//   mono SvcutilShopClient.exe <soap11|soap12> <address>
using System;
using System.ServiceModel;
using System.ServiceModel.Channels;
using System.Text;

public static class SvcutilShopClient
{
    static int failures;

    static void Check(bool condition, string what)
    {
        Console.WriteLine((condition ? "ok   " : "FAIL ") + what);
        if (!condition) failures++;
    }

    public static int Main(string[] args)
    {
        Binding binding = args[0] == "soap12"
            ? (Binding)new CustomBinding(new TextMessageEncodingBindingElement(MessageVersion.Soap12WSAddressing10, Encoding.UTF8),
                                         new HttpTransportBindingElement())
            : new BasicHttpBinding();
        binding.SendTimeout = TimeSpan.FromSeconds(30);
        using (var client = new ShopServiceClient(binding, new EndpointAddress(args[1])))
        {
            Check(client.Get(7) == "order 7", "Get(7) replies order 7");
            try
            {
                client.Get(42);
                Check(false, "Get(42) faults");
            }
            catch (FaultException<Shop.NotFoundFault> fault)
            {
                var detail = fault.Detail;
                Check(detail.Type == "Shop.NotFoundError", "detail Type " + detail.Type);
                Check(detail.Message != null && detail.Message.Contains("42"), "detail Message " + detail.Message);
                Check(detail.StackTrace != null && detail.StackTrace.Contains("Shop.ShopService::Get"),
                      "detail StackTrace " + detail.StackTrace);
                Check(detail.InnerException != null && detail.InnerException.Type == "Shop.StorageError",
                      "first inner exception " + (detail.InnerException == null ? "null" : detail.InnerException.Type));
                Check(detail.InnerException != null && detail.InnerException.InnerException != null,
                      "second inner exception");
                Check(fault.Code.IsSenderFault, "sender fault");
            }
        }
        return failures == 0 ? 0 : 1;
    }
}
