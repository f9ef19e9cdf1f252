#pragma once

#include <QtGlobal>

// Ends the sending half of a connected socket (the peer reads the end of the stream) while its
// receiving half stays open, so that what the peer still sends can be read and dropped.
void stopSending(qintptr socketDescriptor);
