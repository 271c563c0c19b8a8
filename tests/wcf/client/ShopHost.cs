// ShopHost: a .NET (Mono) self-hosted ServiceHost for the C++ client tests.
//
//   mono ShopHost.exe <port> [<tcp-port>]
//
// Serves IShopService at http://127.0.0.1:<port>/shop11 (BasicHttpBinding)
// and http://127.0.0.1:<port>/shop12 (SOAP 1.2 + WS-Addressing 1.0 custom
// binding), and with a second port also at net.tcp://127.0.0.1:<tcp-port>/shop
// (NetTcpBinding, security None), prints "READY" once all listen, and stops
// when its standard input closes (the test ends it that way, or by a signal).
//   Get(7)   "order 7" (every id but those below)
//   Get(42)  FaultException<NotFoundFault> with a two-deep inner chain
//   Get(13)  an InvalidOperationException: the generic fault
//   Place    the order it was given
// The contract is ShopContract.cs, the fault details ShopFaults.cs.
using System;
using System.ServiceModel;
using System.ServiceModel.Channels;
using System.Text;

namespace Shop
{
    [ServiceBehavior(InstanceContextMode = InstanceContextMode.Single, ConcurrencyMode = ConcurrencyMode.Multiple)]
    public class ShopService : IShopService
    {
        public string Get(int id)
        {
            if (id == 42)
            {
                var detail = new NotFoundFault
                {
                    Type = "Shop.NotFoundError",
                    Message = "Order 42 not found",
                    StackTrace = "   at Shop.ShopService.Get(Int32 id) in ShopHost.cs:line 60",
                    HelpLink = "https://example.com/help/orders",
                    ItemKey = "order-42",
                    InnerException = new Valdra.Common.Toolkit.WCF.WCFExceptionFaultBase
                    {
                        Type = "Shop.StorageError",
                        Message = "Shelf 7 is empty",
                        StackTrace = "   at Shop.Storage.Read(Int32 shelf)",
                        InnerException = new Valdra.Common.Toolkit.WCF.WCFExceptionFaultBase
                        {
                            Type = "System.IO.IOException",
                            Message = "Disk unreadable",
                        },
                    },
                };
                throw new FaultException<NotFoundFault>(detail, new FaultReason("Order 42 not found"),
                                                        FaultCode.CreateSenderFaultCode(null));
            }
            if (id == 13)
            {
                // Not a fault: the host answers with its generic
                // InternalServiceFault, telling the client nothing of it.
                throw new InvalidOperationException("Unlucky number");
            }
            return "order " + id;
        }

        public Order Place(Order order)
        {
            return order;
        }
    }

    public static class ShopHost
    {
        public static int Main(string[] args)
        {
            string root = "http://127.0.0.1:" + int.Parse(args[0]) + "/";
            var host = new ServiceHost(typeof(ShopService));
            host.AddServiceEndpoint(typeof(IShopService), new BasicHttpBinding(), root + "shop11");
            var soap12 = new CustomBinding(new TextMessageEncodingBindingElement(MessageVersion.Soap12WSAddressing10, Encoding.UTF8),
                                           new HttpTransportBindingElement());
            host.AddServiceEndpoint(typeof(IShopService), soap12, root + "shop12");
            if (args.Length > 1)
            {
                host.AddServiceEndpoint(typeof(IShopService), new NetTcpBinding(SecurityMode.None),
                                        "net.tcp://127.0.0.1:" + int.Parse(args[1]) + "/shop");
            }
            host.Open();
            Console.WriteLine("READY");
            Console.Out.Flush();
            Console.In.ReadToEnd();
            host.Close(TimeSpan.FromSeconds(5));
            return 0;
        }
    }
}
