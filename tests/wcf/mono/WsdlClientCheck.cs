// WsdlClientCheck: compiled together with the client that Mono's svcutil
// generated from the C++ host's WSDL. It uses the generated contract and
// data contracts as a client program would, so that the compilation fails
// when svcutil made other types or signatures from the WSDL, and checks
// the enum's explicit value.
//
//   mono WsdlClientCheck.exe <soap11|soap12>
using System;
using System.ServiceModel;
using System.ServiceModel.Channels;
using System.Text;

public static class WsdlClientCheck
{
    public static int Main(string[] args)
    {
        if ((int)Shop.OrderState.Cancelled != 7 || (int)Shop.OrderState.Shipped != 1) return 1;
        var order = new Shop.Order
        {
            Id = 7,
            State = Shop.OrderState.Shipped,
            Quantities = new int[] { 1, 2 },
            Tags = new string[] { "a" },
            Lines = new Shop.Line[] { new Shop.Line { Sku = "S-1", Count = 2 } },
            History = new Shop.OrderState[] { Shop.OrderState.Open },
            Note = null,
        };
        Binding binding = args.Length > 0 && args[0] == "soap12"
            ? (Binding)new CustomBinding(new TextMessageEncodingBindingElement(MessageVersion.Soap12WSAddressing10, Encoding.UTF8),
                                         new HttpTransportBindingElement())
            : new BasicHttpBinding();
        using (var client = new OrderServiceClient(binding, new EndpointAddress("http://127.0.0.1:9/orders")))
        {
            IOrderService contract = client;
            Func<int, string> get = contract.Get;
            Func<Shop.Order, int[], Shop.OrderState, Shop.Order> place = contract.Place;
            Func<Shop.Line, int?, Shop.Line[]> lines = contract.Lines;
            Action<int> ping = contract.Ping;
            Console.WriteLine("generated client: " + get.Method.Name + " " + place.Method.Name + " " + lines.Method.Name + " " +
                              ping.Method.Name + ", order " + order.Id + " " + order.State);
        }
        return 0;
    }
}
