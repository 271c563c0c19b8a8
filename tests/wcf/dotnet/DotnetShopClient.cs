// DotnetShopClient: Microsoft's WCF client for .NET (the System.ServiceModel
// packages) as a client of the C++ fault_service, through
// ChannelFactory<IShopService> with the default reader quotas and the
// default MaxReceivedMessageSize, as an application has them:
//
//   dotnet DotnetShopClient.dll BINDING URL [OPTIONS] CHECK...
//
// BINDING: basic (BasicHttpBinding, SOAP 1.1), soap12 (a CustomBinding of
// TextMessageEncodingBindingElement(Soap12WSAddressing10) and
// HttpTransportBindingElement), binary (a CustomBinding of
// BinaryMessageEncodingBindingElement and HttpTransportBindingElement),
// nethttp (NetHttpBinding, binary by default), https (BasicHttpsBinding),
// nettcp or nettcp-tls (NetTcpBinding without security or with TLS; see
// NetTcpCases.cs).
// OPTIONS:
//   --ca FILE             https, nettcp-tls: trust the server's chain only where it ends
//                         in this CA (PEM) and names the URL's host
//   --certificate FILE --key FILE
//                         https, nettcp-tls: the client credential type Certificate with
//                         this client certificate and key (PEM)
//   --max-depth N         sets the reader's MaxDepth (it shows 32 while unset,
//                         but then holds a fault to 128 levels)
//   --max-string-content-length N
//                         sets the reader's MaxStringContentLength only
// CHECKs, run in order:
//   get        Get(7) replies "order 7"
//   fault      Get(42) raises FaultException<NotFoundFault>: reason, code,
//              action, every WCFExceptionFaultBase field, the inner chain
//              to its end
//   place      Place(order) with lists and an enum comes back as sent
//   deep=N     Get(-1000) (an inner chain of 1,000 links) raises the typed
//              fault, whose detail carries exactly N inner records
//   too-deep   Get(-1000) fails on the reader's MaxDepth quota
//   refused    Get(7) fails in the TLS handshake (a server this client
//              does not trust, or one that wants a client certificate)
// Prints one line per check and exits 1 when one fails.
//
//   dotnet DotnetShopClient.dll duplex URL
//
// runs the duplex client of Duplex.cs against plant_service --serve instead.
using System;
using System.Collections.Generic;
using System.IdentityModel.Selectors;
using System.IdentityModel.Tokens;
using System.Security.Cryptography;
using System.Security.Cryptography.X509Certificates;
using System.ServiceModel;
using System.ServiceModel.Channels;
using System.ServiceModel.Security;
using System.Text;
using System.Xml;

public static class DotnetShopClient
{
    static int failures;

    static void Check(string what, bool ok, object got)
    {
        Console.WriteLine((ok ? "ok   " : "FAIL ") + what + (ok ? "" : " (got " + (got ?? "null") + ")"));
        if (!ok) failures++;
    }

    // Trusts exactly the chains that end in the test CA (no system store, no
    // revocation service: the test CA has none) of certificates for server
    // authentication that name the host called. WCF leaves the whole check
    // to a custom validator, the host name included.
    sealed class TestCaValidator : X509CertificateValidator
    {
        readonly X509Certificate2 ca;
        readonly string host;

        public TestCaValidator(X509Certificate2 ca, string host)
        {
            this.ca = ca;
            this.host = host;
        }

        public override void Validate(X509Certificate2 certificate)
        {
            if (!certificate.MatchesHostname(host, allowWildcards: false, allowCommonName: false))
                throw new SecurityTokenValidationException("the server's certificate does not name " + host);
            using var chain = new X509Chain();
            chain.ChainPolicy.TrustMode = X509ChainTrustMode.CustomRootTrust;
            chain.ChainPolicy.CustomTrustStore.Add(ca);
            chain.ChainPolicy.RevocationMode = X509RevocationMode.NoCheck;
            chain.ChainPolicy.ApplicationPolicy.Add(new Oid("1.3.6.1.5.5.7.3.1"));
            if (!chain.Build(certificate))
            {
                var problems = new List<string>();
                foreach (var status in chain.ChainStatus) problems.Add(status.StatusInformation.Trim());
                throw new SecurityTokenValidationException("the server's certificate is not of the test CA: " +
                                                           string.Join("; ", problems));
            }
        }
    }

    sealed class Options
    {
        public string Binding;
        public string Url;
        public string Ca;
        public string Certificate;
        public string Key;
        public int MaxDepth;
        public int MaxStringContentLength;
        public List<string> Checks = new List<string>();
    }

    static Binding MakeBinding(Options options)
    {
        if (NetTcpCases.Handles(options.Binding)) return NetTcpCases.MakeBinding(options.Binding, options.MaxDepth, options.Certificate != null);
        switch (options.Binding)
        {
            case "basic":
            {
                var binding = new BasicHttpBinding();
                if (options.MaxDepth > 0) binding.ReaderQuotas.MaxDepth = options.MaxDepth;
                if (options.MaxStringContentLength > 0) binding.ReaderQuotas.MaxStringContentLength = options.MaxStringContentLength;
                return binding;
            }
            case "soap12":
            {
                var encoding = new TextMessageEncodingBindingElement(MessageVersion.Soap12WSAddressing10, Encoding.UTF8);
                if (options.MaxDepth > 0) encoding.ReaderQuotas.MaxDepth = options.MaxDepth;
                if (options.MaxStringContentLength > 0) encoding.ReaderQuotas.MaxStringContentLength = options.MaxStringContentLength;
                return new CustomBinding(encoding, new HttpTransportBindingElement());
            }
            case "binary":
            {
                // The custom binding of .NET Binary XML over HTTP.
                var encoding = new BinaryMessageEncodingBindingElement();
                if (options.MaxDepth > 0) encoding.ReaderQuotas.MaxDepth = options.MaxDepth;
                return new CustomBinding(encoding, new HttpTransportBindingElement());
            }
            case "nethttp":
            {
                var binding = new NetHttpBinding();
                if (options.MaxDepth > 0) binding.ReaderQuotas.MaxDepth = options.MaxDepth;
                return binding;
            }
            case "https":
            {
                var binding = new BasicHttpsBinding();
                if (options.Certificate != null)
                    binding.Security.Transport.ClientCredentialType = HttpClientCredentialType.Certificate;
                if (options.MaxDepth > 0) binding.ReaderQuotas.MaxDepth = options.MaxDepth;
                if (options.MaxStringContentLength > 0) binding.ReaderQuotas.MaxStringContentLength = options.MaxStringContentLength;
                return binding;
            }
            default: throw new ArgumentException("unknown binding " + options.Binding);
        }
    }

    static Options Parse(string[] args)
    {
        if (args.Length < 3) return null;
        var options = new Options { Binding = args[0], Url = args[1] };
        for (int i = 2; i < args.Length; ++i)
        {
            bool hasValue = i + 1 < args.Length;
            switch (args[i])
            {
                case "--ca" when hasValue: options.Ca = args[++i]; break;
                case "--certificate" when hasValue: options.Certificate = args[++i]; break;
                case "--key" when hasValue: options.Key = args[++i]; break;
                case "--max-depth" when hasValue: options.MaxDepth = int.Parse(args[++i]); break;
                case "--max-string-content-length" when hasValue:
                    options.MaxStringContentLength = int.Parse(args[++i]);
                    break;
                default:
                    if (args[i].StartsWith("--")) return null;
                    options.Checks.Add(args[i]);
                    break;
            }
        }
        return options.Checks.Count == 0 ? null : options;
    }

    public static int Main(string[] args)
    {
        if (args.Length == 2 && args[0] == "duplex") return Duplex.Run(args[1]);
        var options = Parse(args);
        if (options == null)
        {
            Console.Error.WriteLine("usage: DotnetShopClient basic|soap12|binary|nethttp|https|nettcp|nettcp-tls URL [--ca FILE] " +
                                    "[--certificate FILE --key FILE] [--max-depth N] [--max-string-content-length N] " +
                                    "get|fault|place|deep=N|too-deep|refused...");
            return 2;
        }
        var binding = MakeBinding(options);
        bool soap12 = binding.MessageVersion.Envelope == EnvelopeVersion.Soap12;
        var encoding = binding.CreateBindingElements().Find<MessageEncodingBindingElement>();
        var quotas = (encoding as TextMessageEncodingBindingElement)?.ReaderQuotas ??
                     (encoding as BinaryMessageEncodingBindingElement)?.ReaderQuotas;
        var transport = binding.CreateBindingElements().Find<TransportBindingElement>();
        Console.WriteLine("     " + binding.GetType().Name + ", " + binding.MessageVersion + ", MaxDepth " +
                          quotas?.MaxDepth + ", MaxReceivedMessageSize " + transport?.MaxReceivedMessageSize);
        var address = NetTcpCases.Handles(options.Binding) ? NetTcpCases.Address(options.Binding, options.Url)
                                                           : new EndpointAddress(options.Url);
        var factory = new ChannelFactory<Shop.IShopService>(binding, address);
        if (options.Ca != null)
        {
            var validator = new TestCaValidator(
                X509Certificate2.CreateFromPem(System.IO.File.ReadAllText(options.Ca)), new Uri(options.Url).Host);
            if (NetTcpCases.Handles(options.Binding))
            {
                NetTcpCases.Trust(factory, validator);
            }
            else
            {
                factory.Credentials.ServiceCertificate.SslCertificateAuthentication = new X509ServiceCertificateAuthentication
                {
                    CertificateValidationMode = X509CertificateValidationMode.Custom,
                    CustomCertificateValidator = validator,
                    RevocationMode = X509RevocationMode.NoCheck,
                };
            }
        }
        if (options.Certificate != null)
            factory.Credentials.ClientCertificate.Certificate = X509Certificate2.CreateFromPemFile(options.Certificate, options.Key);
        var shop = factory.CreateChannel();
        foreach (var check in options.Checks)
        {
            if (check == "get") CheckGet(shop);
            else if (check == "fault") CheckFault(shop, soap12);
            else if (check == "place") CheckPlace(shop);
            else if (check.StartsWith("deep=")) CheckDeep(shop, int.Parse(check.Substring(5)));
            else if (check == "too-deep") CheckTooDeep(shop);
            else if (check == "refused") CheckRefused(shop);
            else
            {
                Console.Error.WriteLine("unknown check " + check);
                return 2;
            }
            // A failed call faults the channel; the next check takes a new one.
            if (((ICommunicationObject)shop).State == CommunicationState.Faulted)
            {
                ((ICommunicationObject)shop).Abort();
                shop = factory.CreateChannel();
            }
        }
        try
        {
            ((IClientChannel)shop).Close();
            factory.Close();
        }
        catch (CommunicationException)
        {
            factory.Abort();
        }
        return failures == 0 ? 0 : 1;
    }

    static void CheckGet(Shop.IShopService shop)
    {
        string reply = shop.Get(7);
        Check("Get(7) replies 'order 7'", reply == "order 7", reply);
    }

    // One record of the inner chain: its four texts as fault_service fills them.
    static void CheckRecord(string path, Valdra.Common.Toolkit.WCF.WCFExceptionFaultBase record, string type,
                            string message, string raisedIn)
    {
        Check(path + " is there", record != null, "null");
        if (record == null) return;
        Check(path + ".Type", record.Type == type, record.Type);
        Check(path + ".Message", record.Message == message, record.Message);
        Check(path + ".StackTrace names " + raisedIn,
              record.StackTrace != null && record.StackTrace.StartsWith("   at " + raisedIn + " in ") &&
                  record.StackTrace.Contains("FaultService.cpp:line "),
              record.StackTrace);
        Check(path + ".HelpLink", record.HelpLink == null, record.HelpLink);
    }

    static void CheckFault(Shop.IShopService shop, bool soap12)
    {
        try
        {
            shop.Get(42);
            Check("Get(42) raises FaultException<NotFoundFault>", false, "a reply");
        }
        catch (FaultException<Shop.NotFoundFault> fault)
        {
            Check("Get(42) raises FaultException<NotFoundFault>", true, null);
            Check("Reason", fault.Reason.ToString() == "Order 42 was not found", fault.Reason.ToString());
            Check("Message", fault.Message == "Order 42 was not found", fault.Message);
            string code = soap12 ? "Sender" : "Client";
            Check("Code.Name is " + code, fault.Code.Name == code, fault.Code.Name);
            Check("Code.IsSenderFault", fault.Code.IsSenderFault, fault.Code.Name + " in " + fault.Code.Namespace);
            Check("Code.SubCode", fault.Code.SubCode == null, fault.Code.SubCode?.Name);
            // SOAP 1.1 carries no action in the envelope; the client does not
            // read the reply's SOAPAction header.
            string action = soap12 ? "http://tempuri.org/IShopService/GetNotFoundFaultFault" : null;
            Check("Action", fault.Action == action, fault.Action);
            var detail = fault.Detail;
            CheckRecord("Detail", detail, "Shop.NotFoundError", "Order 42 was not found", "Shop.ShopService::Get(int)");
            Check("Detail.ItemKey (not sent)", detail.ItemKey == null, detail.ItemKey);
            var inner = detail.InnerException;
            CheckRecord("Detail.InnerException", inner, "Shop.StorageError", "the index of shelf 7 is unreadable",
                        "Shop.ShopService::ReadShelfIndex(int)");
            var second = inner?.InnerException;
            CheckRecord("Detail.InnerException.InnerException", second, "Shop.DiskError", "sector 12 cannot be read",
                        "Shop.ShopService::ReadSector(int)");
            Check("the chain ends there", second != null && second.InnerException == null, "more");
        }
    }

    static void CheckPlace(Shop.IShopService shop)
    {
        var order = new Shop.Order
        {
            Id = 7,
            State = Shop.OrderState.Shipped,
            Tags = new List<string> { "a & b", "", "<c>", "caf\u00e9 \u20ac" },
            Lines = new List<Shop.OrderLine>
            {
                new Shop.OrderLine { Sku = "S-1", Count = 2 },
                new Shop.OrderLine { Sku = "S-2", Count = -5 },
            },
        };
        var back = shop.Place(order);
        Check("Place: Id", back.Id == 7, back.Id);
        Check("Place: State", back.State == Shop.OrderState.Shipped, back.State);
        Check("Place: Tags", back.Tags != null && string.Join("|", back.Tags) == "a & b||<c>|caf\u00e9 \u20ac",
              back.Tags == null ? null : string.Join("|", back.Tags));
        Check("Place: Lines",
              back.Lines != null && back.Lines.Count == 2 && back.Lines[0].Sku == "S-1" && back.Lines[0].Count == 2 &&
                  back.Lines[1].Sku == "S-2" && back.Lines[1].Count == -5,
              back.Lines == null ? null : back.Lines.Count);
    }

    // fault_service's Get(-n): a NotFoundError over StorageErrors "link 1"
    // (outermost) to "link n".
    static void CheckDeep(Shop.IShopService shop, int records)
    {
        try
        {
            shop.Get(-1000);
            Check("Get(-1000) raises FaultException<NotFoundFault>", false, "a reply");
        }
        catch (FaultException<Shop.NotFoundFault> fault)
        {
            var detail = fault.Detail;
            Check("Get(-1000): Detail.Message", detail.Message == "Order -1000 was not found", detail.Message);
            int count = 0;
            bool inOrder = true;
            for (var record = detail.InnerException; record != null; record = record.InnerException)
            {
                ++count;
                inOrder &= record.Type == "Shop.StorageError" && record.Message == "link " + count;
            }
            Check("Get(-1000): " + records + " inner records", count == records, count);
            Check("Get(-1000): the records are links 1 to " + records + ", outermost first", inOrder, "other records");
        }
        catch (CommunicationException error)
        {
            Check("Get(-1000) raises FaultException<NotFoundFault>", false, Innermost(error));
        }
    }

    static string Innermost(Exception error)
    {
        var text = error.GetType().FullName + ": " + error.Message;
        for (var inner = error.InnerException; inner != null; inner = inner.InnerException)
            text += " ---> " + inner.GetType().FullName + ": " + inner.Message;
        return text;
    }

    static void CheckTooDeep(Shop.IShopService shop)
    {
        try
        {
            shop.Get(-1000);
            Check("Get(-1000) fails on MaxDepth", false, "a reply");
        }
        catch (FaultException fault)
        {
            Check("Get(-1000) fails on MaxDepth", false, fault.GetType().Name + ": " + fault.Message);
        }
        catch (CommunicationException error)
        {
            // The reader's XmlException is the innermost cause.
            Exception innermost = error;
            while (innermost.InnerException != null) innermost = innermost.InnerException;
            Console.WriteLine("     " + error.GetType().FullName + " / " + innermost.GetType().FullName + ": " +
                              innermost.Message);
            Check("Get(-1000) fails on MaxDepth",
                  innermost is XmlException && innermost.Message.Contains("MaxDepth"), innermost.Message);
        }
    }

    static void CheckRefused(Shop.IShopService shop)
    {
        const string what = "Get(7) is refused in the TLS handshake";
        try
        {
            shop.Get(7);
            Check(what, false, "a reply");
        }
        catch (FaultException fault)
        {
            Check(what, false, "a fault: " + fault.Message);
        }
        catch (CommunicationException error)
        {
            // Not a server that is not there (EndpointNotFoundException).
            string chain = Innermost(error);
            Console.WriteLine("     " + chain);
            // Over net.tcp the TLS upgrade's failure is a SecurityNegotiationException.
            Check(what, !(error is EndpointNotFoundException) && (chain.Contains("SSL") || error is SecurityNegotiationException),
                  chain);
        }
    }
}
