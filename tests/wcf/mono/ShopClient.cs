// ShopClient: a .NET WCF client (Mono's System.ServiceModel) of the C++
// fault_service, through ChannelFactory<IShopService>:
//
//   mono ShopClient.exe <soap11|soap12|binary|https|nettcp> URL [CA-THUMBPRINT]
//
// soap11 uses BasicHttpBinding, soap12 the SOAP 1.2 + WS-Addressing 1.0
// custom binding, binary the custom binding of binary encoding over HTTP
// (SOAP 1.2 + WS-Addressing 1.0), nettcp NetTcpBinding without security
// (binary SOAP 1.2 sessions over net.tcp), https BasicHttpBinding with transport security, trusting
// the server certificate whose issuer (the test CA) has the given SHA-1
// thumbprint. It checks Get(7), the typed fault of Get(42) with its detail
// and inner chain, and a data contract with lists and an enum going there
// and back; prints one line per check and exits 1 when one fails. The
// contract is ShopContract.cs, the fault details ShopFaults.cs.
using System;
using System.Collections.Generic;
using System.Net;
using System.Net.Security;
using System.Security.Cryptography.X509Certificates;
using System.ServiceModel;
using System.ServiceModel.Channels;
using System.Text;

public static class ShopClient
{
    static int failures;

    static void Check(string what, bool ok, string got)
    {
        Console.WriteLine((ok ? "ok   " : "FAIL ") + what + (ok ? "" : " (got " + (got ?? "null") + ")"));
        if (!ok) failures++;
    }

    static Binding MakeBinding(string kind)
    {
        switch (kind)
        {
            case "soap11": return new BasicHttpBinding();
            case "https": return new BasicHttpBinding(BasicHttpSecurityMode.Transport);
            case "soap12":
                return new CustomBinding(
                    new TextMessageEncodingBindingElement(MessageVersion.Soap12WSAddressing10, Encoding.UTF8),
                    new HttpTransportBindingElement());
            case "binary":
                return new CustomBinding(new BinaryMessageEncodingBindingElement(), new HttpTransportBindingElement());
            case "nettcp": return new NetTcpBinding(SecurityMode.None);
            default: throw new ArgumentException("unknown binding " + kind);
        }
    }

    public static int Main(string[] args)
    {
        if (args.Length < 2)
        {
            Console.Error.WriteLine("usage: ShopClient.exe soap11|soap12|binary|https|nettcp URL [CA-THUMBPRINT]");
            return 2;
        }
        if (args.Length > 2)
        {
            string caThumbprint = args[2].ToUpperInvariant();
            // Trust exactly the chains that end in the test CA: the host name
            // must match, and the only fault of the chain may be that its root
            // (the test CA, pinned by thumbprint) is in no system store.
            ServicePointManager.ServerCertificateValidationCallback = (sender, certificate, chain, errors) =>
            {
                if ((errors & ~SslPolicyErrors.RemoteCertificateChainErrors) != SslPolicyErrors.None) return false;
                if (chain == null || chain.ChainElements.Count < 2) return false;
                var root = chain.ChainElements[chain.ChainElements.Count - 1].Certificate;
                if (root == null || root.Thumbprint == null || root.Thumbprint.ToUpperInvariant() != caThumbprint) return false;
                foreach (var element in chain.ChainElements)
                {
                    if (element.ChainElementStatus == null) continue;  // Mono leaves it unset when fine
                    foreach (var status in element.ChainElementStatus)
                    {
                        if (status.Status != X509ChainStatusFlags.UntrustedRoot &&
                            status.Status != X509ChainStatusFlags.NoError) return false;
                    }
                }
                return true;
            };
        }
        string kind = args[0];
        var factory = new ChannelFactory<Shop.IShopService>(MakeBinding(kind), new EndpointAddress(args[1]));
        var shop = factory.CreateChannel();

        string reply = shop.Get(7);
        Check("Get(7) replies 'order 7'", reply == "order 7", reply);

        try
        {
            shop.Get(42);
            Check("Get(42) raises FaultException<NotFoundFault>", false, "a reply");
        }
        catch (FaultException<Shop.NotFoundFault> fault)
        {
            var detail = fault.Detail;
            Check("Detail.Type", detail.Type == "Shop.NotFoundError", detail.Type);
            Check("Detail.Message", detail.Message == "Order 42 was not found", detail.Message);
            Check("Detail.StackTrace names the operation",
                  detail.StackTrace != null && detail.StackTrace.Contains("at Shop.ShopService::Get(int) in "),
                  detail.StackTrace);
            Check("Detail.HelpLink", detail.HelpLink == null, detail.HelpLink);
            var inner = detail.InnerException;
            Check("InnerException.Type", inner != null && inner.Type == "Shop.StorageError", inner == null ? null : inner.Type);
            if (inner != null)
            {
                Check("InnerException.Message", inner.Message == "the index of shelf 7 is unreadable", inner.Message);
                var second = inner.InnerException;
                Check("InnerException.InnerException.Type", second != null && second.Type == "Shop.DiskError",
                      second == null ? null : second.Type);
                if (second != null)
                {
                    Check("InnerException.InnerException.Message", second.Message == "sector 12 cannot be read",
                          second.Message);
                    Check("the chain ends there", second.InnerException == null, "more");
                }
            }
            // .NET reads SOAP 1.1's s:Client as the Sender code; Mono keeps the
            // SOAP 1.1 name, so that is what a sender fault is there.
            bool sender = fault.Code.IsSenderFault ||
                          (kind != "soap12" && fault.Code.Name == "Client" &&
                           (fault.Code.Namespace == "" || fault.Code.Namespace == "http://schemas.xmlsoap.org/soap/envelope/"));
            Check("Code.IsSenderFault", sender, fault.Code.Name + " in " + fault.Code.Namespace);
            Check("Reason", fault.Reason.ToString() == "Order 42 was not found", fault.Reason.ToString());
        }

        var order = new Shop.Order
        {
            Id = 7,
            State = Shop.OrderState.Shipped,
            Tags = new List<string> { "a & b", "", "<c>" },
            Lines = new List<Shop.OrderLine>
            {
                new Shop.OrderLine { Sku = "S-1", Count = 2 },
                new Shop.OrderLine { Sku = "S-2", Count = -5 },
            },
        };
        var back = shop.Place(order);
        Check("Place: Id", back.Id == 7, back.Id.ToString());
        Check("Place: State", back.State == Shop.OrderState.Shipped, back.State.ToString());
        Check("Place: Tags", back.Tags != null && string.Join("|", back.Tags) == "a & b||<c>",
              back.Tags == null ? null : string.Join("|", back.Tags));
        Check("Place: Lines",
              back.Lines != null && back.Lines.Count == 2 && back.Lines[0].Sku == "S-1" && back.Lines[0].Count == 2 &&
                  back.Lines[1].Sku == "S-2" && back.Lines[1].Count == -5,
              back.Lines == null ? null : back.Lines.Count.ToString());

        ((IClientChannel)shop).Close();
        factory.Close();
        return failures == 0 ? 0 : 1;
    }
}
