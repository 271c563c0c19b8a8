// SvcutilShopClient: compiled together with the client that Mono's svcutil
// generated from fault_service's own WSDL (GET <address>?wsdl) and with
// ShopFaults.cs, and run against that fault_service: Get(7) replies, Place
// sends an order there and back, Get(42) is caught as
// FaultException<NotFoundFault> with its detail and inner chain.
//
//   mono SvcutilShopClient.exe <soap11|soap12> <address>
//
// Mono's svcutil skips wsdl:fault: the generated IShopService has no
// FaultContractAttribute and there is no NotFoundFault class. The detail
// classes come from ShopFaults.cs, and the fault contract is added to the
// generated client's contract description before its first call, as a .NET
// program can do for any client; the generated code stays as generated.
using System;
using System.ServiceModel;
using System.ServiceModel.Channels;
using System.ServiceModel.Description;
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
            // What the WSDL's wsdl:fault of Get says, which svcutil dropped.
            var get = client.Endpoint.Contract.Operations.Find("Get");
            Check(get != null && get.Faults.Count == 0, "svcutil made Get without a fault contract");
            get.Faults.Add(new FaultDescription("http://tempuri.org/IShopService/GetNotFoundFaultFault")
            {
                DetailType = typeof(Shop.NotFoundFault),
                Name = "NotFoundFault",
                Namespace = "http://schemas.datacontract.org/2004/07/Shop",
            });

            Check(client.Get(7) == "order 7", "Get(7) replies order 7");
            var order = new Shop.Order
            {
                Id = 7,
                State = Shop.OrderState.Shipped,
                Tags = new string[] { "a & b" },
                Lines = new Shop.OrderLine[] { new Shop.OrderLine { Sku = "S-1", Count = 2 } },
            };
            var back = client.Place(order);
            Check(back.Id == 7 && back.State == Shop.OrderState.Shipped && back.Tags.Length == 1 &&
                      back.Tags[0] == "a & b" && back.Lines.Length == 1 && back.Lines[0].Sku == "S-1",
                  "Place sends the order there and back");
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
                var second = detail.InnerException == null ? null : detail.InnerException.InnerException;
                Check(second != null && second.Type == "Shop.DiskError" && second.InnerException == null,
                      "second inner exception " + (second == null ? "null" : second.Type) + ", the last");
                Check(detail.HelpLink == null, "detail HelpLink null");
                // Mono keeps SOAP 1.1's s:Client as it is where .NET reads
                // it as the Sender code.
                bool sender = fault.Code.IsSenderFault || (args[0] != "soap12" && fault.Code.Name == "Client");
                Check(sender, "sender fault " + fault.Code.Name);
            }
        }
        return failures == 0 ? 0 : 1;
    }
}
