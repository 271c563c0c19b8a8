// Links only the byte domain, yet includes the log facade: must not compile.
#include "valdra/bytedomain/ByteArray.h"
#include "valdra/log/ValdraLogger.h"

int main() { return 0; }
