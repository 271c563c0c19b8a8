// TelemetryClientCheck: compiled together with the client that Mono's
// svcutil generated from the WSDL of the telemetry service. It uses the
// generated data contract as a client program would, so that compiling
// fails unless svcutil made .NET's own types of the WSDL (DateTime,
// TimeSpan, Guid, byte[], Dictionary<K,V>), and checks that the known
// derived contract is listed on its base.
//
//   mono TelemetryClientCheck.exe <soap11|soap12>
using System;
using System.Collections.Generic;
using System.Runtime.Serialization;

public static class TelemetryClientCheck
{
    public static int Main(string[] args)
    {
        var reading = new Telemetry.Reading
        {
            Taken = DateTime.UtcNow,
            Unset = DateTime.MinValue,
            Interval = TimeSpan.FromSeconds(1.5),
            Skew = TimeSpan.FromTicks(-1),
            Id = Guid.NewGuid(),
            Raw = new byte[] { 1, 2 },
            Counts = new Dictionary<string, int> { { "a", 1 } },
            Series = new Dictionary<int, int[]> { { 1, new int[] { 2 } } },
            Sensors = new Dictionary<string, Telemetry.Sensor> { { "t", new Telemetry.Thermometer { Name = "t", Scale = 2 } } },
        };
        var known = (KnownTypeAttribute[])typeof(Telemetry.Sensor).GetCustomAttributes(typeof(KnownTypeAttribute), false);
        if (known.Length != 1 || known[0].Type != typeof(Telemetry.Thermometer))
        {
            Console.Error.WriteLine("Sensor does not list Thermometer as a known type");
            return 1;
        }
        Func<Telemetry.Reading, Telemetry.Reading> record = new TelemetryServiceClient(
            new System.ServiceModel.BasicHttpBinding(), new System.ServiceModel.EndpointAddress("http://127.0.0.1:9/t")).Record;
        Console.WriteLine("generated client: " + record.Method.Name + ", reading " + reading.Id + " with " +
                          reading.Sensors.Count + " sensor of known type " + known[0].Type.FullName);
        return 0;
    }
}
