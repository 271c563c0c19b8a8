// ShopContract: the shop service contract (Shop.IShopService) and its data
// contracts as .NET declares them, compiled with ShopFaults.cs into the Mono
// host of the C++ client tests and the Mono client of fault_service.
using System.Collections.Generic;
using System.Runtime.Serialization;
using System.ServiceModel;

namespace Shop
{
    public enum OrderState { Open, Shipped, Cancelled }

    [DataContract]
    public class OrderLine
    {
        [DataMember] public string Sku { get; set; }
        [DataMember] public int Count { get; set; }
    }

    [DataContract]
    public class Order
    {
        [DataMember] public int Id { get; set; }
        [DataMember] public OrderState State { get; set; }
        [DataMember] public List<string> Tags { get; set; }
        [DataMember] public List<OrderLine> Lines { get; set; }
    }

    [ServiceContract]
    public interface IShopService
    {
        [OperationContract]
        [FaultContract(typeof(NotFoundFault))]
        string Get(int id);

        [OperationContract]
        Order Place(Order order);
    }
}
