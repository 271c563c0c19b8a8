/*
 * Rethrows the stored error, since an exception_ptr cannot be read in place, and copies its text
 * into a new Exception. The handler for Exception stands first so that Message() is used.
 */
#include "valdra/platform/servicemodel/internal/CauseOf.h"

namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal {

std::shared_ptr<const Exception> CauseOf(const std::exception_ptr& error) {
  if (!error) return nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const Exception& cause) {
    return std::make_shared<Exception>(cause.Message());
  } catch (const std::exception& cause) {
    return std::make_shared<Exception>(cause.what());
  } catch (...) {
    return nullptr;
  }
}

}  // namespace Valdra::Common::Toolkit::Platform::ServiceModel::internal
