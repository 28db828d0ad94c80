#include "document/Common.h"

namespace lorvane {

const char EmptyField[1] = {'\0'};

}  // namespace lorvane
