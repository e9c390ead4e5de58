/*
 * Holds the process-wide application pointer, null until an implementation is assigned.
 */
#include "app/application.h"

TApplication* Application = nullptr;
