/*
 * Returns the process id from getpid, widened to long.
 */
#include "platform/process_id.h"

#include <unistd.h>

long platform_process_id() { return long(getpid()); }
