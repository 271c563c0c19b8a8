// The sections of valdra-tour, one per subsystem, each in its own file.
#pragma once

namespace ValdraTour {

void ByteDomainSection();
void SundrySection();
void LogSection();
void WireSection();
void WcfSection();
void DuplexSection();
void TypeInfoSection();

}  // namespace ValdraTour
