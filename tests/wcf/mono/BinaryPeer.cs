// The Mono side of the binary XML interop test (see
// tests/wcf/binary/binary_peer.cpp for the listing format).
//
//   mono BinaryPeer.exe list <dictionary.txt> <in.bin> <out.txt>
//       reads a binary document with XmlDictionaryReader.CreateBinaryReader
//       over the static dictionary and lists its infoset;
//   mono BinaryPeer.exe write <dictionary.txt> <in.xml> <out.bin>
//       writes a text document with XmlDictionaryWriter.CreateBinaryWriter;
//   mono BinaryPeer.exe typed <dictionary.txt> <out.bin> <out.txt>
//       writes typed values and arrays through WriteValue and WriteArray, and
//       lists them as Mono itself reads them back.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Xml;

public static class BinaryPeer
{
    static XmlDictionary LoadDictionary(string path)
    {
        var dictionary = new XmlDictionary();
        foreach (string line in File.ReadAllLines(path, Encoding.UTF8))
            dictionary.Add(line);
        return dictionary;
    }

    static string Shown(string text)
    {
        return text.Replace("\r", "\\r").Replace("\n", "\\n");
    }

    static void List(XmlElement element, StringBuilder output)
    {
        output.Append("E {").Append(element.NamespaceURI).Append('}').Append(element.LocalName).Append('\n');
        var attributes = new List<string>();
        foreach (XmlAttribute attribute in element.Attributes)
        {
            if (attribute.NamespaceURI == "http://www.w3.org/2000/xmlns/") continue;
            attributes.Add("A {" + attribute.NamespaceURI + "}" + attribute.LocalName + "=" + Shown(attribute.Value));
        }
        attributes.Sort(string.CompareOrdinal);
        foreach (string attribute in attributes) output.Append(attribute).Append('\n');
        var text = new StringBuilder();
        foreach (XmlNode child in element.ChildNodes)
        {
            if (child is XmlText || child is XmlCDataSection || child is XmlWhitespace || child is XmlSignificantWhitespace)
                text.Append(child.Value);
        }
        if (text.Length > 0) output.Append("T ").Append(Shown(text.ToString())).Append('\n');
        foreach (XmlNode child in element.ChildNodes)
        {
            if (child is XmlElement) List((XmlElement)child, output);
        }
        output.Append("/E\n");
    }

    static string ListBinary(byte[] bytes, XmlDictionary dictionary)
    {
        var document = new XmlDocument { PreserveWhitespace = true };
        using (var reader = XmlDictionaryReader.CreateBinaryReader(bytes, 0, bytes.Length, dictionary,
                                                                   XmlDictionaryReaderQuotas.Max))
        {
            document.Load(reader);
        }
        var output = new StringBuilder();
        List(document.DocumentElement, output);
        return output.ToString();
    }

    static void WriteTyped(XmlDictionaryWriter writer)
    {
        writer.WriteStartElement("Typed", "urn:typed");
        writer.WriteStartElement("Int"); writer.WriteValue(123456789); writer.WriteEndElement();
        writer.WriteStartElement("Small"); writer.WriteValue(-34); writer.WriteEndElement();
        writer.WriteStartElement("Long"); writer.WriteValue(1L << 40); writer.WriteEndElement();
        writer.WriteStartElement("Bool"); writer.WriteValue(true); writer.WriteEndElement();
        writer.WriteStartElement("Double"); writer.WriteValue(3.25); writer.WriteEndElement();
        writer.WriteStartElement("Float"); writer.WriteValue(1.5f); writer.WriteEndElement();
        writer.WriteStartElement("Decimal"); writer.WriteValue(5.123456m); writer.WriteEndElement();
        writer.WriteStartElement("Date");
        writer.WriteValue(new DateTime(2006, 5, 17, 0, 0, 0, DateTimeKind.Unspecified));
        writer.WriteEndElement();
        writer.WriteStartElement("Utc");
        writer.WriteValue(new DateTime(2026, 12, 25, 10, 30, 15, 250, DateTimeKind.Utc));
        writer.WriteEndElement();
        writer.WriteStartElement("Duration"); writer.WriteValue(new TimeSpan(3, 20, 0)); writer.WriteEndElement();
        writer.WriteStartElement("Negative"); writer.WriteValue(TimeSpan.FromSeconds(-344)); writer.WriteEndElement();
        writer.WriteStartElement("Guid");
        writer.WriteValue(new Guid("03020100-0504-0706-0809-0a0b0c0d0e0f"));
        writer.WriteEndElement();
        writer.WriteStartElement("Id");
        writer.WriteValue(new UniqueId(new Guid("33221100-5544-7766-8899-aabbccddeeff")));
        writer.WriteEndElement();
        writer.WriteStartElement("Bytes"); writer.WriteBase64(new byte[] { 0, 1, 2, 3, 255 }, 0, 5); writer.WriteEndElement();
        writer.WriteStartElement("Text"); writer.WriteString("plain & <text>"); writer.WriteEndElement();
        writer.WriteStartElement("Attributed");
        writer.WriteAttributeString("n", 42.ToString());
        writer.WriteStartAttribute("b"); writer.WriteValue(false); writer.WriteEndAttribute();
        writer.WriteEndElement();
        writer.WriteArray(null, "Ints", "urn:typed", new int[] { 1, -1, int.MaxValue }, 0, 3);
        writer.WriteArray(null, "Longs", "urn:typed", new long[] { long.MinValue, 7 }, 0, 2);
        writer.WriteArray(null, "Shorts", "urn:typed", new short[] { -30584, 13107 }, 0, 2);
        writer.WriteArray(null, "Bools", "urn:typed", new bool[] { true, false }, 0, 2);
        writer.WriteArray(null, "Doubles", "urn:typed", new double[] { 0.5, -2.25 }, 0, 2);
        writer.WriteArray(null, "Floats", "urn:typed", new float[] { 0.25f }, 0, 1);
        writer.WriteArray(null, "Decimals", "urn:typed", new decimal[] { 1.5m, -79228162514264337593543950335m }, 0, 2);
        writer.WriteArray(null, "Dates", "urn:typed",
                          new DateTime[] { new DateTime(2000, 1, 2, 3, 4, 5, DateTimeKind.Utc) }, 0, 1);
        writer.WriteArray(null, "Durations", "urn:typed", new TimeSpan[] { TimeSpan.FromDays(1.5) }, 0, 1);
        writer.WriteArray(null, "Guids", "urn:typed", new Guid[] { new Guid("00112233-4455-6677-8899-aabbccddeeff") }, 0, 1);
        writer.WriteEndElement();
    }

    public static int Main(string[] args)
    {
        try
        {
            XmlDictionary dictionary = LoadDictionary(args[1]);
            if (args[0] == "list")
            {
                File.WriteAllText(args[3], ListBinary(File.ReadAllBytes(args[2]), dictionary), new UTF8Encoding(false));
            }
            else if (args[0] == "write")
            {
                var document = new XmlDocument { PreserveWhitespace = true };
                document.Load(args[2]);
                using (var stream = new MemoryStream())
                {
                    using (XmlDictionaryWriter writer = XmlDictionaryWriter.CreateBinaryWriter(stream, dictionary))
                    {
                        document.DocumentElement.WriteTo(writer);
                    }
                    File.WriteAllBytes(args[3], stream.ToArray());
                }
            }
            else if (args[0] == "typed")
            {
                byte[] bytes;
                using (var stream = new MemoryStream())
                {
                    using (XmlDictionaryWriter writer = XmlDictionaryWriter.CreateBinaryWriter(stream, dictionary))
                    {
                        WriteTyped(writer);
                    }
                    bytes = stream.ToArray();
                }
                File.WriteAllBytes(args[2], bytes);
                File.WriteAllText(args[3], ListBinary(bytes, dictionary), new UTF8Encoding(false));
            }
            else
            {
                Console.Error.WriteLine("usage: BinaryPeer.exe list|write|typed <dictionary.txt> ...");
                return 2;
            }
            return 0;
        }
        catch (Exception e)
        {
            Console.Error.WriteLine(e);
            return 1;
        }
    }
}
