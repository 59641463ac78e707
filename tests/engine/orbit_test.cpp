#include "engine/orbit.h"
