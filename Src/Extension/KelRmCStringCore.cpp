#include "KelRmCString.h"

KelRmCString::KelRmCString() {}
