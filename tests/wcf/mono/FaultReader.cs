// FaultReader: reads a fault message written by the C++ side the way a .NET
// client does, and prints every field in the form valdra_fault_writer uses
// for what it put in.
//
//   mono FaultReader.exe <soap11|soap12> <notfound|deep|exception|order|mustunderstand> <message.xml>
//   mono FaultReader.exe <soap11|soap12> write-order <message.xml>
//   mono FaultReader.exe <soap11|soap12> <telemetry|write-telemetry> <message.xml>
//
// write-order goes the other way: it writes the reply of Place as a .NET
// service does (the order serialised by DataContractSerializer into the
// PlaceResult element) and prints the order's fields, for the C++ reader to
// find the same.
//
// The message goes through Message.CreateMessage(XmlReader, int,
// MessageVersion), MessageFault.CreateFault(Message, int) and
// MessageFault.GetDetail<T>(), with the data contracts below declared the way
// the toolkit's .NET peers declare them. An order is the reply of
// IOrderService.Place: its body is read as the operation formatter reads it,
// the PlaceResult element by DataContractSerializer (collections, an enum,
// a derived and a null item). A telemetry message is the reply of
// ITelemetryService.Record: a Reading of DateTime, TimeSpan, Guid, byte[]
// and Dictionary members, one of them holding a known derived type.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization;
using System.ServiceModel;
using System.ServiceModel.Channels;
using System.Text;
using System.Xml;

namespace Valdra.Common.Toolkit.WCF
{
    [DataContract]
    public class WCFExceptionFaultBase
    {
        [DataMember] public string HelpLink { get; private set; }
        [DataMember] public WCFExceptionFaultBase InnerException { get; private set; }
        [DataMember] public string Message { get; private set; }
        [DataMember] public string StackTrace { get; private set; }
        [DataMember] public string Type { get; private set; }
    }
}

namespace Shop
{
    [DataContract]
    public class NotFoundFault : Valdra.Common.Toolkit.WCF.WCFExceptionFaultBase
    {
        [DataMember] public string ItemKey { get; private set; }
    }

    public enum OrderState { Open = 0, Shipped = 1, Cancelled = 7 }

    [DataContract]
    [KnownType(typeof(SpecialLine))]
    public class Line
    {
        [DataMember] public string Sku;
        [DataMember] public int Count;
    }

    [DataContract]
    public class SpecialLine : Line
    {
        [DataMember] public double Discount;
    }

    [DataContract]
    public class Order
    {
        [DataMember] public int Id;
        [DataMember] public OrderState State;
        [DataMember] public List<int> Quantities;
        [DataMember] public List<string> Tags;
        [DataMember] public List<Line> Lines;
        [DataMember] public List<OrderState> History;
        [DataMember] public string Note;
    }

    [Serializable]
    public class OtherError : Exception
    {
        public OtherError(string message) : base(message) { }
        protected OtherError(SerializationInfo info, StreamingContext context) : base(info, context) { }
    }
}

namespace Telemetry
{
    [DataContract]
    [KnownType(typeof(Thermometer))]
    public class Sensor
    {
        [DataMember] public string Name;
    }

    [DataContract]
    public class Thermometer : Sensor
    {
        [DataMember] public double Scale;
    }

    [DataContract]
    public class Reading
    {
        [DataMember] public DateTime Taken;
        [DataMember] public DateTime Unset;
        [DataMember] public TimeSpan Interval;
        [DataMember] public TimeSpan Skew;
        [DataMember] public Guid Id;
        [DataMember] public byte[] Raw;
        [DataMember] public Dictionary<string, int> Counts;
        [DataMember] public Dictionary<int, List<int>> Series;
        [DataMember] public Dictionary<string, Sensor> Sensors;
    }
}

public static class FaultReader
{
    static TextWriter output;

    static string Quote(string text)
    {
        if (text == null) return "null";
        var builder = new StringBuilder("\"");
        foreach (char c in text)
        {
            switch (c)
            {
                case '\\': builder.Append("\\\\"); break;
                case '"': builder.Append("\\\""); break;
                case '\r': builder.Append("\\r"); break;
                case '\n': builder.Append("\\n"); break;
                case '\t': builder.Append("\\t"); break;
                default:
                    if (c < 0x20) builder.AppendFormat("\\u{0:X4}", (int)c);
                    else builder.Append(c);
                    break;
            }
        }
        return builder.Append('"').ToString();
    }

    static void Print(string name, string value)
    {
        output.Write(name + ": " + value + "\n");
    }

    static void PrintRecord(string path, Valdra.Common.Toolkit.WCF.WCFExceptionFaultBase record)
    {
        if (record == null)
        {
            Print(path, "null");
            return;
        }
        Print(path + ".HelpLink", Quote(record.HelpLink));
        PrintRecord(path + ".InnerException", record.InnerException);
        Print(path + ".Message", Quote(record.Message));
        Print(path + ".StackTrace", Quote(record.StackTrace));
        Print(path + ".Type", Quote(record.Type));
    }

    static void PrintOrder(Message message)
    {
        using (XmlDictionaryReader body = message.GetReaderAtBodyContents())
        {
            body.ReadStartElement("PlaceResponse", "http://tempuri.org/");
            var serializer = new DataContractSerializer(typeof(Shop.Order), "PlaceResult", "http://tempuri.org/");
            PrintOrderFields((Shop.Order)serializer.ReadObject(body));
        }
    }

    // The body of the reply of Place: <PlaceResponse><PlaceResult>order...
    class PlaceResponseWriter : BodyWriter
    {
        readonly Shop.Order order;
        public PlaceResponseWriter(Shop.Order order) : base(true) { this.order = order; }
        protected override void OnWriteBodyContents(XmlDictionaryWriter writer)
        {
            writer.WriteStartElement("PlaceResponse", "http://tempuri.org/");
            new DataContractSerializer(typeof(Shop.Order), "PlaceResult", "http://tempuri.org/").WriteObject(writer, order);
            writer.WriteEndElement();
        }
    }

    static int WriteOrder(MessageVersion version, string path)
    {
        var order = new Shop.Order
        {
            Id = 7,
            State = Shop.OrderState.Shipped,
            Quantities = new List<int> { 1, -2, 300 },
            Tags = new List<string> { "a & b", "", "<c>" },
            Lines = new List<Shop.Line> { new Shop.Line { Sku = "S-1", Count = 2 }, null,
                                          new Shop.SpecialLine { Sku = "S-2", Count = 5, Discount = 0.25 } },
            History = new List<Shop.OrderState> { Shop.OrderState.Open, Shop.OrderState.Cancelled },
            Note = null,
        };
        Message message = Message.CreateMessage(version, "http://tempuri.org/IOrderService/PlaceResponse",
                                                new PlaceResponseWriter(order));
        var settings = new XmlWriterSettings { Encoding = new UTF8Encoding(false) };
        using (XmlWriter file = XmlWriter.Create(path, settings))
        using (XmlDictionaryWriter writer = XmlDictionaryWriter.CreateDictionaryWriter(file))
        {
            message.WriteMessage(writer);
        }
        PrintOrderFields(order);
        output.Flush();
        return 0;
    }

    // The body of a reply: <{name}Response><{name}Result>value...
    class ResultWriter : BodyWriter
    {
        readonly string name;
        readonly object value;
        public ResultWriter(string name, object value) : base(true) { this.name = name; this.value = value; }
        protected override void OnWriteBodyContents(XmlDictionaryWriter writer)
        {
            writer.WriteStartElement(name + "Response", "http://tempuri.org/");
            new DataContractSerializer(value.GetType(), name + "Result", "http://tempuri.org/").WriteObject(writer, value);
            writer.WriteEndElement();
        }
    }

    static void PrintTelemetry(Message message)
    {
        using (XmlDictionaryReader body = message.GetReaderAtBodyContents())
        {
            body.ReadStartElement("RecordResponse", "http://tempuri.org/");
            var serializer = new DataContractSerializer(typeof(Telemetry.Reading), "RecordResult", "http://tempuri.org/");
            PrintReadingFields((Telemetry.Reading)serializer.ReadObject(body));
        }
    }

    static int WriteTelemetry(MessageVersion version, string path)
    {
        var reading = new Telemetry.Reading
        {
            // Local: written with the machine's offset, which the reader converts.
            Taken = new DateTime(2026, 12, 25, 10, 26, 32, DateTimeKind.Utc).AddTicks(1234567).ToLocalTime(),
            Interval = TimeSpan.FromMilliseconds(1500),
            Skew = TimeSpan.FromTicks(-36000000001),
            Id = new Guid("60671eec-dcb6-49dd-a97f-489aba4577c3"),
            Raw = new byte[] { 0x00, 0x01, 0xFE, 0xFF, 0x3C },
            Counts = new Dictionary<string, int> { { "a & b", 1 }, { "", -2 } },
            Series = new Dictionary<int, List<int>> { { 3, new List<int> { 1, 2 } }, { -4, new List<int>() } },
            Sensors = new Dictionary<string, Telemetry.Sensor> {
                { "none", null }, { "plain", new Telemetry.Sensor { Name = "p" } },
                { "thermo", new Telemetry.Thermometer { Name = "t<1>", Scale = 0.25 } } },
        };
        Message message = Message.CreateMessage(version, "http://tempuri.org/ITelemetryService/RecordResponse",
                                                new ResultWriter("Record", reading));
        var settings = new XmlWriterSettings { Encoding = new UTF8Encoding(false) };
        using (XmlWriter file = XmlWriter.Create(path, settings))
        using (XmlDictionaryWriter writer = XmlDictionaryWriter.CreateDictionaryWriter(file))
        {
            message.WriteMessage(writer);
        }
        PrintReadingFields(reading);
        output.Flush();
        return 0;
    }

    // UTC ticks; an Unspecified DateTime is taken as UTC, as the C++ side
    // takes it.
    static long UtcTicks(DateTime time)
    {
        return time.Kind == DateTimeKind.Local ? time.ToUniversalTime().Ticks : time.Ticks;
    }

    static void PrintReadingFields(Telemetry.Reading reading)
    {
        Print("Reading.Taken", UtcTicks(reading.Taken).ToString(CultureInfo.InvariantCulture));
        Print("Reading.Unset", UtcTicks(reading.Unset).ToString(CultureInfo.InvariantCulture));
        Print("Reading.Interval", reading.Interval.Ticks.ToString(CultureInfo.InvariantCulture));
        Print("Reading.Skew", reading.Skew.Ticks.ToString(CultureInfo.InvariantCulture));
        Print("Reading.Id", reading.Id.ToString());
        var raw = new StringBuilder();
        foreach (byte b in reading.Raw) raw.Append(' ').Append(b.ToString("X2"));
        output.Write("Reading.Raw:" + raw + "\n");
        var counts = new List<string>(reading.Counts.Keys);
        counts.Sort(string.CompareOrdinal);
        foreach (string key in counts) Print("Reading.Counts[" + key + "]", reading.Counts[key].ToString(CultureInfo.InvariantCulture));
        var series = new List<int>(reading.Series.Keys);
        series.Sort();
        foreach (int key in series)
        {
            var values = new StringBuilder();
            foreach (int value in reading.Series[key]) values.Append(' ').Append(value.ToString(CultureInfo.InvariantCulture));
            output.Write("Reading.Series[" + key.ToString(CultureInfo.InvariantCulture) + "]:" + values + "\n");
        }
        var sensors = new List<string>(reading.Sensors.Keys);
        sensors.Sort(string.CompareOrdinal);
        foreach (string key in sensors)
        {
            Telemetry.Sensor sensor = reading.Sensors[key];
            string text = sensor == null ? "null" : sensor.GetType().FullName + " " + sensor.Name;
            var thermometer = sensor as Telemetry.Thermometer;
            if (thermometer != null) text += " " + thermometer.Scale.ToString(CultureInfo.InvariantCulture);
            Print("Reading.Sensors[" + key + "]", text);
        }
    }

    static void PrintOrderFields(Shop.Order order)
    {
        {
            Print("Order.Id", order.Id.ToString(CultureInfo.InvariantCulture));
            Print("Order.State", order.State.ToString());
            for (int i = 0; i < order.Quantities.Count; ++i)
                Print("Order.Quantities[" + i + "]", order.Quantities[i].ToString(CultureInfo.InvariantCulture));
            for (int i = 0; i < order.Tags.Count; ++i) Print("Order.Tags[" + i + "]", Quote(order.Tags[i]));
            for (int i = 0; i < order.Lines.Count; ++i)
            {
                Shop.Line line = order.Lines[i];
                string text = line == null ? "null" : line.GetType().FullName + " " + Quote(line.Sku) + " " + line.Count.ToString(CultureInfo.InvariantCulture);
                var special = line as Shop.SpecialLine;
                if (special != null) text += " " + special.Discount.ToString(CultureInfo.InvariantCulture);
                Print("Order.Lines[" + i + "]", text);
            }
            for (int i = 0; i < order.History.Count; ++i) Print("Order.History[" + i + "]", order.History[i].ToString());
            Print("Order.Note", Quote(order.Note));
        }
    }

    public static int Main(string[] args)
    {
        if (args.Length != 3 || (args[0] != "soap11" && args[0] != "soap12") ||
            (args[1] != "notfound" && args[1] != "deep" && args[1] != "exception" && args[1] != "order" &&
             args[1] != "write-order" && args[1] != "telemetry" && args[1] != "write-telemetry" &&
             args[1] != "mustunderstand"))
        {
            Console.Error.WriteLine("usage: FaultReader.exe <soap11|soap12> <notfound|deep|exception|order|mustunderstand|telemetry|write-order|write-telemetry> <message.xml>");
            return 2;
        }
        output = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false));
        try
        {
            bool soap11 = args[0] == "soap11";
            MessageVersion version = soap11 ? MessageVersion.Soap11 : MessageVersion.Soap12WSAddressing10;
            if (args[1] == "write-order") return WriteOrder(version, args[2]);
            if (args[1] == "write-telemetry") return WriteTelemetry(version, args[2]);
            using (Stream file = File.OpenRead(args[2]))
            using (XmlReader reader = XmlReader.Create(file))
            {
                Message message = Message.CreateMessage(reader, int.MaxValue, version);
                Print("IsFault", message.IsFault.ToString());
                Print("Action", Quote(message.Headers.Action ?? ""));
                if (args[1] == "order" || args[1] == "telemetry")
                {
                    if (args[1] == "order") PrintOrder(message);
                    else PrintTelemetry(message);
                    output.Flush();
                    return 0;
                }
                MessageFault fault = MessageFault.CreateFault(message, int.MaxValue);
                Print("Code", Quote("{" + fault.Code.Namespace + "}" + fault.Code.Name));
                FaultReasonText reason = fault.Reason.GetMatchingTranslation();
                Print("Reason", Quote(reason.Text));
                // Mono drops xml:lang of a SOAP 1.1 faultstring.
                if (!soap11) Print("Reason.XmlLang", Quote(reason.XmlLang));
                // A deep fault is a NotFoundFault with a longer inner chain.
                if (args[1] == "mustunderstand")
                {
                    // The headers naming what was not understood, as a .NET
                    // client finds them: the qname resolved where it stands.
                    for (int i = 0; i < message.Headers.Count; ++i)
                    {
                        MessageHeaderInfo header = message.Headers[i];
                        if (header.Name != "NotUnderstood" || header.Namespace != "http://www.w3.org/2003/05/soap-envelope") continue;
                        using (XmlDictionaryReader headerReader = message.Headers.GetReaderAtHeader(i))
                        {
                            string qname = headerReader.GetAttribute("qname");
                            int colon = qname.IndexOf(':');
                            string prefix = colon < 0 ? "" : qname.Substring(0, colon);
                            Print("NotUnderstood", Quote("{" + headerReader.LookupNamespace(prefix) + "}" + qname.Substring(colon + 1)));
                        }
                    }
                }
                else if (args[1] == "notfound" || args[1] == "deep")
                {
                    Shop.NotFoundFault detail = fault.GetDetail<Shop.NotFoundFault>();
                    Print("Detail", detail.GetType().FullName);
                    PrintRecord("Detail", detail);
                    Print("Detail.ItemKey", Quote(detail.ItemKey));
                }
                else
                {
                    Shop.OtherError detail = fault.GetDetail<Shop.OtherError>();
                    Print("Detail", detail.GetType().FullName);
                    Print("Detail.Message", Quote(detail.Message));
                    Print("Detail.InnerException", detail.InnerException == null ? "null" : detail.InnerException.GetType().FullName);
                    Print("Detail.HelpLink", Quote(detail.HelpLink));
                    Print("Detail.HResult", detail.HResult.ToString());
                }
            }
            output.Flush();
            return 0;
        }
        catch (Exception error)
        {
            output.Flush();
            Console.Error.WriteLine("FaultReader: " + error);
            return 1;
        }
    }
}
