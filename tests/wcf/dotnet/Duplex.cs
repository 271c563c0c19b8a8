// Duplex: Microsoft's duplex client (DuplexChannelFactory over NetTcpBinding,
// SecurityMode.None) against the C++ plant service
// (examples/plant_service, plant_service --serve):
//
//   dotnet DotnetShopClient.dll duplex URL
//
// Two subscribers open a session each and subscribe; the first raises an
// alarm of pump P-1 and the service calls both back during that call (the
// first on the very session its call waits on). Then it raises one of pump
// P-9, whose alarm the second subscriber's callback refuses by throwing the
// declared FaultException<PumpFault>: the service catches it typed (its log
// says so, see run_dotnet_duplex.sh) and counts one subscriber that took it.
// Prints one line per check and returns 1 when one fails.
using System;
using System.Collections.Generic;
using System.Runtime.Serialization;
using System.ServiceModel;

namespace Plant
{
    [DataContract(Namespace = "http://schemas.datacontract.org/2004/07/Plant")]
    public class Alarm
    {
        [DataMember] public string Pump { get; set; }
        [DataMember] public int Severity { get; set; }
        [DataMember] public string Text { get; set; }
    }

    [DataContract(Namespace = "http://schemas.datacontract.org/2004/07/Plant")]
    public class PumpFault : Valdra.Common.Toolkit.WCF.WCFExceptionFaultBase
    {
        [DataMember] public string Pump { get; set; }
    }

    public interface IAlarmCallback
    {
        [OperationContract]
        [FaultContract(typeof(PumpFault))]
        void OnAlarm(Alarm alarm);
    }

    [ServiceContract(Namespace = "urn:valdra:plant", CallbackContract = typeof(IAlarmCallback))]
    public interface IPlantService
    {
        [OperationContract] void Subscribe(string subscriber);
        [OperationContract] int RaiseAlarm(Alarm alarm);
    }
}

public static class Duplex
{
    // A subscriber's callback object: keeps the alarms it took; refuses those
    // of its broken pump with the declared typed fault.
    sealed class Subscriber : Plant.IAlarmCallback
    {
        readonly string brokenPump;
        public readonly List<string> Took = new List<string>();

        public Subscriber(string brokenPump) { this.brokenPump = brokenPump; }

        public void OnAlarm(Plant.Alarm alarm)
        {
            if (alarm.Pump == brokenPump)
            {
                var detail = new Plant.PumpFault
                {
                    Pump = alarm.Pump,
                    Type = "DotnetSubscriber.PumpJammed",
                    Message = "Pump " + alarm.Pump + " is jammed",
                };
                throw new FaultException<Plant.PumpFault>(detail, new FaultReason("pump " + alarm.Pump + " refused"));
            }
            lock (Took) Took.Add(alarm.Pump + ": " + alarm.Text);
        }
    }

    static int failures;

    static void Check(string what, bool ok, object got)
    {
        Console.WriteLine((ok ? "ok   " : "FAIL ") + what + (ok ? "" : " (got " + (got ?? "null") + ")"));
        if (!ok) failures++;
    }

    static Plant.IPlantService Open(Subscriber subscriber, string url, out DuplexChannelFactory<Plant.IPlantService> factory)
    {
        var binding = new NetTcpBinding(SecurityMode.None) { SendTimeout = TimeSpan.FromSeconds(30) };
        factory = new DuplexChannelFactory<Plant.IPlantService>(new InstanceContext(subscriber), binding,
                                                                new EndpointAddress(url));
        return factory.CreateChannel();
    }

    public static int Run(string url)
    {
        var controlRoom = new Subscriber(null);
        var pumpHouse = new Subscriber("P-9");
        var controlRoomPlant = Open(controlRoom, url, out var controlRoomFactory);
        var pumpHousePlant = Open(pumpHouse, url, out var pumpHouseFactory);
        controlRoomPlant.Subscribe("dotnet control room");
        pumpHousePlant.Subscribe("dotnet pump house");

        int took = controlRoomPlant.RaiseAlarm(new Plant.Alarm { Pump = "P-1", Text = "level low", Severity = 1 });
        Check("RaiseAlarm(P-1): both subscribers took it, the caller called back during its own call", took == 2, took);
        Check("the control room took P-1", controlRoom.Took.Contains("P-1: level low"), string.Join(",", controlRoom.Took));
        Check("the pump house took P-1", pumpHouse.Took.Contains("P-1: level low"), string.Join(",", pumpHouse.Took));

        took = controlRoomPlant.RaiseAlarm(new Plant.Alarm { Pump = "P-9", Text = "seal leaking", Severity = 3 });
        Check("RaiseAlarm(P-9): the pump house refused it with its typed fault, the other took it", took == 1, took);
        Check("the session of the refusing subscriber goes on",
              ((ICommunicationObject)pumpHousePlant).State == CommunicationState.Opened,
              ((ICommunicationObject)pumpHousePlant).State);
        took = pumpHousePlant.RaiseAlarm(new Plant.Alarm { Pump = "P-2", Text = "filter due", Severity = 1 });
        Check("RaiseAlarm(P-2) from the pump house: both took it", took == 2, took);

        foreach (var (channel, factory) in new[] { ((ICommunicationObject)controlRoomPlant, controlRoomFactory),
                                                   ((ICommunicationObject)pumpHousePlant, pumpHouseFactory) })
        {
            try
            {
                channel.Close();
                factory.Close();
            }
            catch (CommunicationException)
            {
                factory.Abort();
            }
        }
        return failures == 0 ? 0 : 1;
    }
}
