// TestCertificates: throwaway certificates made with the openssl command
// when a test starts, in a temporary folder removed when it ends; nothing
// private is kept in the source tree.
//
//   ca.pem                 the test CA (trusted by the tests)
//   server.pem/.key        127.0.0.1 and localhost, signed by the CA
//   otherhost.pem/.key     other.example only, signed by the CA
//   expired.pem/.key       127.0.0.1, signed by the CA, expired yesterday
//   untrusted.pem/.key     127.0.0.1, self-signed (another authority)
//   client.pem/.key        a client certificate (CN=shop-client), signed by the CA
//   stranger.pem/.key      a client certificate of another authority
// EC P-256 keys, so that making them takes milliseconds.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace HttpTests {

class TestCertificates {
 public:
  TestCertificates() {
    std::string pattern = (std::filesystem::temp_directory_path() / "valdra-certs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    Openssl("req -x509 -new -key " + Key("ca") + " -out " + File("ca.pem") + " -days 2 -subj /CN=Valdra-Test-CA");
    Openssl("req -x509 -new -key " + Key("untrusted") + " -out " + File("untrusted.pem") +
            " -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1");
    Openssl("req -x509 -new -key " + Key("other-ca") + " -out " + File("other-ca.pem") + " -days 2 -subj /CN=Other-CA");
    Sign("server", "/CN=127.0.0.1", "subjectAltName=IP:127.0.0.1,DNS:localhost", "2", "ca");
    Sign("otherhost", "/CN=other.example", "subjectAltName=DNS:other.example", "2", "ca");
    Sign("expired", "/CN=127.0.0.1", "subjectAltName=IP:127.0.0.1", "-1", "ca");
    Sign("client", "/CN=shop-client", "extendedKeyUsage=clientAuth", "2", "ca");
    Sign("stranger", "/CN=stranger", "extendedKeyUsage=clientAuth", "2", "other-ca");
  }
  ~TestCertificates() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  // Path: the file of that name in the folder ("ca.pem", "server.key").
  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

 private:
  std::string File(const std::string& name) const { return "'" + (dir_ / name).string() + "'"; }
  // Key: makes NAME.key and returns its path, quoted.
  std::string Key(const std::string& name) {
    Openssl("ecparam -name prime256v1 -genkey -noout -out " + File(name + ".key"));
    return File(name + ".key");
  }
  void Sign(const std::string& name, const std::string& subject, const std::string& extension,
            const std::string& days, const std::string& issuer) {
    const std::string key = Key(name);
    Openssl("req -new -key " + key + " -out " + File(name + ".csr") + " -subj " + subject);
    std::ofstream(dir_ / (name + ".ext")) << extension << "\n";
    Openssl("x509 -req -in " + File(name + ".csr") + " -CA " + File(issuer + ".pem") + " -CAkey " +
            File(issuer + ".key") + " -CAcreateserial -out " + File(name + ".pem") + " -days " + days +
            " -extfile " + File(name + ".ext"));
  }
  void Openssl(const std::string& arguments) {
    // The folder is ours (mkdtemp) and the arguments are the test's own.
    const std::string command = "openssl " + arguments + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
  }

  std::filesystem::path dir_;
};

}  // namespace HttpTests
