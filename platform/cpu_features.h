// The vector instructions this processor and its system can run, asked once on first use
// with a few CPUID instructions: cheaper at start-up than the compiler runtime's table of
// every feature, which is filled before main in every process (each CPUID leaves a
// virtual machine for its hypervisor). False on other processors.
#pragma once

namespace tallow::platform {

// SSSE3 (byte shuffles).
bool cpu_has_ssse3() noexcept;
// The POPCNT instruction.
bool cpu_has_popcnt() noexcept;
// AVX2, with the system saving the 256-bit registers.
bool cpu_has_avx2() noexcept;

}  // namespace tallow::platform
