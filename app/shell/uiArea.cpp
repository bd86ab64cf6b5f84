#include "uiArea.h"
