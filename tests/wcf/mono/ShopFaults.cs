// ShopFaults: the fault detail contracts of the shop service as the .NET
// side of the tests declares them: the library's WCFExceptionFaultBase
// (members in the order the serializer writes them) and Shop.NotFoundFault.
// Compiled into the Mono host, the Mono client and the svcutil client (for
// which svcutil makes no detail class).
using System.Runtime.Serialization;

namespace Valdra.Common.Toolkit.WCF
{
    [DataContract]
    public class WCFExceptionFaultBase
    {
        [DataMember] public string HelpLink { get; set; }
        [DataMember] public WCFExceptionFaultBase InnerException { get; set; }
        [DataMember] public string Message { get; set; }
        [DataMember] public string StackTrace { get; set; }
        [DataMember] public string Type { get; set; }
    }
}

namespace Shop
{
    // ItemKey is the .NET host's own member; the C++ services do not send
    // it, which a data contract reader takes as null.
    [DataContract]
    public class NotFoundFault : Valdra.Common.Toolkit.WCF.WCFExceptionFaultBase
    {
        [DataMember] public string ItemKey { get; set; }
    }
}
