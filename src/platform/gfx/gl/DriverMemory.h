#pragma once
// Graphics memory as the GL driver reports it, in MB; 0 when it reports none.
// Needs a current GL context.

namespace quorvel {

int driverGraphicsMemoryMB();

}  // namespace quorvel
