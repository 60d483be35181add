/*
 * Holds the shared set-up record: windowed, 640 by 480 until overwritten.
 */
#include "platform/kv/device_setup.h"

KvDeviceSetup kvDeviceSetup;
