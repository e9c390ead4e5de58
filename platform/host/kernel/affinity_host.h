// The processors the calling thread may run on, in the platform's shapes:
// 32-bit masks and processor groups of 64, over the kernel's processor sets
// of any size. Each call acts on the calling thread, as the platform's
// pseudo-handle for the current thread means.
#pragma once

#include "platform/kernel.h"

namespace platform::host {

DWORD CurrentProcessorNumber();
void CurrentProcessorNumberEx(PROCESSOR_NUMBER* processor);
DWORD_PTR SetCallingThreadAffinityMask(DWORD_PTR mask);
BOOL ProcessAffinityMask(DWORD_PTR* processMask, DWORD_PTR* systemMask);
BOOL SetCallingThreadGroupAffinity(const GROUP_AFFINITY& affinity, GROUP_AFFINITY* previous);
BOOL CallingThreadGroupAffinity(GROUP_AFFINITY* affinity);
DWORD ActiveProcessorCount(WORD group);
WORD ActiveProcessorGroupCount();
BOOL ProcessDefaultCpuSetMasks(GROUP_AFFINITY* masks, WORD count, WORD* required);

}  // namespace platform::host
