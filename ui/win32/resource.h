// Resource ids shared by the resource script and the code that loads them.
#pragma once

#define IconResource 1 // NOLINT(cppcoreguidelines-macro-usage): the resource compiler reads only macros
