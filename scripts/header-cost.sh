#!/bin/sh
# header-cost.sh BUILD_DIR [HEADER...]: what including one header costs a
# translation unit: its preprocessed lines (without line markers) and the
# time of `-fsyntax-only` on a file that includes it alone, best of three.
# FrameCheckHelper.h, a plain header of the library, is a reference to read
# the others against. CXX picks the compiler (g++ by default).
#
# Without HEADER arguments it also compiles, at -O2 as a release build
# does, two files a user writes: one that declares a service contract and
# its data contracts (and nothing else), and one that names class-template
# instances through Type::Of. They are read against a file of the same
# length that includes <string>, <vector>, <map> and <mutex>: the ratio is
# what the library adds. The instance cost is the difference between 21
# instances and 1, per instance, in seconds and in the compiler's peak
# memory.
set -eu
build=${1:?usage: header-cost.sh BUILD_DIR [HEADER...]}
shift
samples=
if [ $# -eq 0 ]; then
  samples=yes
  set -- valdra/platform/reflection/Type.h valdra/wcf/WCFErrorHandlerHelper.h \
    valdra/platform/reflection/TypeDeclaration.h valdra/bytedomain/FrameCheckHelper.h \
    valdra/bytedomain.h valdra/log.h valdra/sundry.h valdra/platform.h valdra/servicemodel.h valdra/wcf.h \
    valdra/assertions.h
fi
root=$(cd "$(dirname "$0")/.." && pwd)
cxx=${CXX:-g++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compile() { $cxx -std=c++20 -I"$root/src" -I"$build/include/export" -DVALDRA_TOOLKIT_STATIC_DEFINE "$@" "$work/t.cpp"; }
# best FLAGS...: the best of three times of a compile, in nanoseconds.
best() {
  fastest=
  for _ in 1 2 3; do
    start=$(date +%s%N)
    compile "$@"
    took=$(( $(date +%s%N) - start ))
    if [ -z "$fastest" ] || [ "$took" -lt "$fastest" ]; then fastest=$took; fi
  done
  echo "$fastest"
}
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }

printf '%-48s %10s %8s\n' header lines seconds
for header in "$@"; do
  printf '#include "%s"\n' "$header" > "$work/t.cpp"
  lines=$(compile -E -P | wc -l)
  printf '%-48s %10s %8s\n' "$header" "$lines" "$(seconds "$(best -fsyntax-only)")"
done
[ -n "$samples" ] || exit 0

# The reference: the standard headers a small file of its own includes.
cat > "$work/t.cpp" <<'EOF'
#include <map>
#include <mutex>
#include <string>
#include <vector>
namespace Shop {
struct Line { std::string Product; int Quantity = 0; };
struct Order { int Id = 0; std::vector<Line> Lines; std::map<std::string, std::string> Notes; };
std::mutex ordersLock;
}  // namespace Shop
EOF
reference=$(best -O2 -c -o "$work/t.o")

# A service contract and its data contracts, declared as docs/contracts.md
# shows.
cat > "$work/t.cpp" <<'EOF'
#include <map>
#include <string>
#include <vector>

#include "valdra/platform/reflection/TypeDeclaration.h"
#include "valdra/platform/serialization/DataContractAttribute.h"
#include "valdra/platform/serialization/DataMemberAttribute.h"
#include "valdra/platform/servicemodel/FaultContractAttribute.h"
#include "valdra/platform/servicemodel/ServiceContractAttribute.h"

namespace Shop {
struct Line { std::string Product; int Quantity = 0; };
struct Order { int Id = 0; std::vector<Line> Lines; std::map<std::string, std::string> Notes; };
struct NotFound { int Id = 0; };
class IShop {
 public:
  virtual ~IShop() = default;
  virtual Order Get(int id) = 0;
  virtual int Place(const Order& order) = 0;
};
}  // namespace Shop

using namespace Valdra::Common::Toolkit::Platform;
VALDRA_TYPE_DECLARATION(Shop::Line, type) {
  type.Attribute(Serialization::DataContractAttribute()).Property("Product", &Shop::Line::Product,
      Serialization::DataMemberAttribute()).Property("Quantity", &Shop::Line::Quantity, Serialization::DataMemberAttribute());
}
VALDRA_TYPE_DECLARATION(Shop::Order, type) {
  type.Attribute(Serialization::DataContractAttribute())
      .Property("Id", &Shop::Order::Id, Serialization::DataMemberAttribute())
      .Property("Lines", &Shop::Order::Lines, Serialization::DataMemberAttribute())
      .Property("Notes", &Shop::Order::Notes, Serialization::DataMemberAttribute());
}
VALDRA_TYPE(Shop::NotFound, (), Id)
VALDRA_TYPE_DECLARATION(Shop::IShop, type) {
  type.Interface()
      .Attribute(ServiceModel::ServiceContractAttribute())
      .Method("Get", &Shop::IShop::Get, ServiceModel::FaultContractAttribute::Of<Shop::NotFound>())
      .Method("Place", &Shop::IShop::Place);
}
EOF
contract=$(best -O2 -c -o "$work/t.o")

# instances N: a file naming N instances of a class template through Type::Of.
instances() {
  {
    echo '#include "valdra/platform/reflection/TypeDeclaration.h"'
    echo 'template <int N> struct Reading { int Value = N; };'
    echo 'using Valdra::Common::Toolkit::Platform::Reflection::Type;'
    echo 'const Type* named[] = {'
    i=0
    while [ "$i" -lt "$1" ]; do echo "  &Type::Of<Reading<$i>>(),"; i=$((i + 1)); done
    echo '};'
  } > "$work/t.cpp"
}
memory() { /usr/bin/time -f %M "$cxx" -std=c++20 -I"$root/src" -I"$build/include/export" -DVALDRA_TOOLKIT_STATIC_DEFINE \
  -O2 -c -o "$work/t.o" "$work/t.cpp" 2>&1 >/dev/null | tail -1; }
instances 1
one=$(best -O2 -c -o "$work/t.o")
oneMemory=$(memory)
instances 21
many=$(best -O2 -c -o "$work/t.o")
manyMemory=$(memory)

echo
printf '%-48s %8s %8s\n' 'file, -O2 -c' seconds ratio
printf '%-48s %8s %8s\n' 'standard headers only' "$(seconds "$reference")" 1.00
printf '%-48s %8s %8s\n' 'service contract declarations' "$(seconds "$contract")" \
  "$(awk -v a="$contract" -v b="$reference" 'BEGIN { printf "%.2f", a / b }')"
printf '%-48s %8s %8s\n' 'one Type::Of instance' "$(seconds "$one")" \
  "$(awk -v a="$one" -v b="$reference" 'BEGIN { printf "%.2f", a / b }')"
awk -v many="$many" -v one="$one" -v mm="$manyMemory" -v om="$oneMemory" 'BEGIN {
  printf "%-48s %8.3f s %6.1f MB\n", "each further class-template instance", (many - one) / 20 / 1e9, (mm - om) / 20 / 1024 }'
