// Resource ids shared by the resource script and the code that loads them.
#pragma once

#define IconResource 1 // a macro: the resource compiler reads nothing else
