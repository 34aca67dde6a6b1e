#include "engine/app/Color.h"
