// The compiled-in resources (XRC templates of resources/): loaded once per process.
#pragma once

namespace rf {

// Installs the XRC handlers and the program's templates; safe to call more than once.
void InitResourcesOnce();

}  // namespace rf
