/*
 * Cuts a name at its first dot; without one, find gives npos and substr keeps everything.
 */
#include "os/strip_ext.h"

namespace orv {

std::string StripExt(const std::string& name) { return name.substr(0, name.find('.')); }

}  // namespace orv
