// Entry of the tavopipewire plug-in module. The plug-in object and its
// exported entry points are added with the capture interface.
