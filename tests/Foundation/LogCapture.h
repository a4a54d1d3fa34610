// The log capture and temporary folder under their former name; new code includes the fixtures.
#pragma once

#include "fixtures/LogCapture.h"
#include "fixtures/TestEnvironment.h"
