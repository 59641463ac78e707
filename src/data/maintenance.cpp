#include "data/maintenance.h"

namespace data {

void runMaintenance(platform::Pc& /*pc*/) {}

}  // namespace data
