// <valdra/bytedomain.h>: the byte domain in one include: ByteArray and its
// helpers, bit access and the frame checks (CRC-16/MODBUS, the Korvel
// axle indicator's CRC-16/XMODEM, XOR). Component ByteDomain.
#pragma once

#include "valdra/bytedomain/ByteArray.h"
#include "valdra/bytedomain/ByteArrayHelper.h"
#include "valdra/bytedomain/ByteHelper.h"
#include "valdra/bytedomain/FrameCheckHelper.h"
