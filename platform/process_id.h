// The running process's id, as diagnostics name their files after it.
#pragma once

long platform_process_id();
