#include "testing/bytes.hpp"
