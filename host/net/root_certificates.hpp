#pragma once
// A set of trusted root certificates, parsed once and shared by every TLS connection.
#include <memory>
#include <string>
#include <string_view>

#include "core/result.hpp"

struct x509_store_st;  // OpenSSL's X509_STORE, kept out of this header

namespace vlm::net {

class RootCertificates {
 public:
  // What the program trusts: the compiled-in public roots plus the profile's extra root.
  static RootCertificates built_in();
  // The compiled-in public roots alone (no deployment extras).
  static RootCertificates public_only();
  // Any PEM text holding one or more certificates; an error if none can be read.
  static Result<RootCertificates> from_pem(std::string pem);

  const std::string& pem() const { return *pem_; }
  std::size_t count() const { return count_; }
  // Parsed once; safe to share between connections and threads.
  x509_store_st* store() const { return store_.get(); }

 private:
  RootCertificates(std::shared_ptr<const std::string> pem, std::shared_ptr<x509_store_st> store,
                   std::size_t count)
      : pem_(std::move(pem)), store_(std::move(store)), count_(count) {}

  std::shared_ptr<const std::string> pem_;
  std::shared_ptr<x509_store_st> store_;
  std::size_t count_;
};

}  // namespace vlm::net
