// NetTcpCases: the net.tcp bindings of DotnetShopClient: Microsoft's
// NetTcpBinding (binary SOAP 1.2 sessions with the session dictionary) as
// an application sets it up against a service of the C++ library:
//
//   nettcp       SecurityMode.None
//   nettcp-tls   SecurityMode.Transport, TcpClientCredentialType.None (the
//                library does not speak Windows credentials): the
//                "application/ssl-tls" upgrade, the server's certificate
//                checked by the caller's validator (--ca); with a client
//                certificate (--certificate), TcpClientCredentialType.Certificate
using System.IdentityModel.Selectors;
using System.ServiceModel;
using System.ServiceModel.Channels;
using System.ServiceModel.Security;

static class NetTcpCases
{
    public static bool Handles(string binding) => binding == "nettcp" || binding == "nettcp-tls";

    public static Binding MakeBinding(string kind, int maxDepth, bool clientCertificate)
    {
        var binding = new NetTcpBinding(kind == "nettcp-tls" ? SecurityMode.Transport : SecurityMode.None);
        if (kind == "nettcp-tls")
        {
            binding.Security.Transport.ClientCredentialType =
                clientCertificate ? TcpClientCredentialType.Certificate : TcpClientCredentialType.None;
        }
        if (maxDepth > 0) binding.ReaderQuotas.MaxDepth = maxDepth;
        return binding;
    }

    // Address: the endpoint at `url`. The TLS upgrade checks the service's
    // identity against a DNS name of its certificate; the test certificate
    // names 127.0.0.1 as an IP address, which that check does not compare,
    // and localhost as its DNS name, so localhost is the identity expected
    // (the validator has checked the certificate against the URL's host).
    public static EndpointAddress Address(string kind, string url) =>
        kind == "nettcp-tls" ? new EndpointAddress(new System.Uri(url), new DnsEndpointIdentity("localhost"))
                             : new EndpointAddress(url);

    // Trust: the TLS upgrade checks the server's certificate with
    // `validator`; the identity the channel expects is the certificate's
    // DNS name, which the validator has checked against the URL's host.
    public static void Trust(ChannelFactory factory, X509CertificateValidator validator)
    {
        factory.Credentials.ServiceCertificate.SslCertificateAuthentication = new X509ServiceCertificateAuthentication
        {
            CertificateValidationMode = X509CertificateValidationMode.Custom,
            CustomCertificateValidator = validator,
            RevocationMode = System.Security.Cryptography.X509Certificates.X509RevocationMode.NoCheck,
        };
        factory.Credentials.ServiceCertificate.Authentication.CertificateValidationMode =
            X509CertificateValidationMode.Custom;
        factory.Credentials.ServiceCertificate.Authentication.CustomCertificateValidator = validator;
        factory.Credentials.ServiceCertificate.Authentication.RevocationMode =
            System.Security.Cryptography.X509Certificates.X509RevocationMode.NoCheck;
    }
}
