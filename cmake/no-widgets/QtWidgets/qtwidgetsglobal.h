// Seen only by model libraries: widgets belong in a ui/ library.
#error "a model library must not use Qt Widgets; put widgets in the subsystem's ui/ library"
