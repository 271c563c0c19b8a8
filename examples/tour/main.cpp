// valdra-tour: shows what each part of the toolkit does, on real data.
#include <cstdio>
#include <exception>

#include "TourSections.h"

int main() {
  try {
    ValdraTour::ByteDomainSection();
    ValdraTour::SundrySection();
    ValdraTour::LogSection();
    ValdraTour::TypeInfoSection();
    ValdraTour::WireSection();
    ValdraTour::WcfSection();
    ValdraTour::DuplexSection();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "valdra-tour: %s\n", error.what());
    return 1;
  }
  return 0;
}
