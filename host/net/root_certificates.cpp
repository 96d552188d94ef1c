#include "net/root_certificates.hpp"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <stdexcept>

#include "net/built_in_roots.hpp"

namespace vlm::net {

namespace {

// Reads every certificate of the PEM text into a new store. Returns the count added.
std::size_t add_certificates(X509_STORE* store, const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return 0;
  std::size_t added = 0;
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    if (X509_STORE_add_cert(store, cert) == 1) ++added;
    X509_free(cert);
  }
  BIO_free(bio);
  return added;
}

RootCertificates must(Result<RootCertificates> roots) {
  // The compiled-in text was checked when it was generated; failing here is a broken build.
  if (!roots) throw std::runtime_error("Built-in root certificates are unusable: " + roots.error());
  return std::move(*roots);
}

}  // namespace

Result<RootCertificates> RootCertificates::from_pem(std::string pem) {
  std::shared_ptr<X509_STORE> store(X509_STORE_new(), X509_STORE_free);
  if (!store) return make_error("could not allocate a certificate store");
  // The flags libcurl puts on its own per-connection store, so that a shared store verifies
  // exactly as a loaded CA bundle would.
  X509_STORE_set_flags(store.get(), X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  std::size_t count = add_certificates(store.get(), pem);
  if (count == 0) return make_error("no certificate could be read from the PEM text");
  return RootCertificates(std::make_shared<const std::string>(std::move(pem)), std::move(store),
                          count);
}

RootCertificates RootCertificates::built_in() {
  std::string pem(public_roots_pem());
  std::string_view extra = extra_root_pem();
  if (!extra.empty()) {
    pem += '\n';
    pem += extra;
  }
  return must(from_pem(std::move(pem)));
}

RootCertificates RootCertificates::public_only() {
  return must(from_pem(std::string(public_roots_pem())));
}

}  // namespace vlm::net
