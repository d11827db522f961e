// Marks what the shared library offers to applications: it is built with hidden
// visibility, so everything else stays inside it.
#pragma once

#define BREVIXDB_API __attribute__((visibility("default")))
