// Exit statuses of quiran_tromba2paf.
#ifndef QUIRAN_TROMBA2PAF_STATUS_H
#define QUIRAN_TROMBA2PAF_STATUS_H

const int kStatusNoConfig = 253; // the configuration cannot be read
const int kStatusStopped = 254; // the run cannot go on
const int kStatusBadOutput = 255; // an .adp name is too long or an .adp cannot be written

#endif
