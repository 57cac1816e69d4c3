#!/bin/sh
# Doxygen's filter for a header that includes a generated part of its class
# (TrelvoWidget.h): that part in place of its #include, as the compiler sees it.
#   with-generated.sh FRAGMENT HEADER
exec sed -e "\\|#include \"trelvo-qt/$(basename "$1")\"|{r $1" -e 'd;}' "$2"
