// Seen only by model libraries: printing dialogs belong in a ui/ library.
#error "a model library must not use Qt Print Support; put it in the subsystem's ui/ library"
