// The descriptors a program was given by whoever started it: those open
// when it started. Only these may be written through by name (/dev/fd/N),
// since a descriptor the program opened itself holds one of its own files.
#ifndef QUIRAN_GIVEN_DESCRIPTORS_H
#define QUIRAN_GIVEN_DESCRIPTORS_H

// Takes the set of descriptors open now; a program calls it first, before
// it opens anything.
void takeGivenDescriptors();

// True when fd was open at takeGivenDescriptors() and is open still. In a
// process that never took the set (a library's caller), every open
// descriptor counts as given: the caller holds them all.
bool isGivenDescriptor(int fd);

#endif
