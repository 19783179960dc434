#pragma once
// The serial port of a transfer: only a terminal is a receiver's port, and the set-up of
// an NMEA receiver's line for the length of one transfer.
// In raw mode with VMIN 0 and VTIME 30, a blocking read of the line returns end of file
// after 3 s of silence.

#include <QString>

namespace sotrix {

// Why a serial port's name is not a receiver's port, as an errno value: ENOENT (or the
// like) when nothing is there, a dangling link included; ENOTTY when it is not a terminal
// (a file, a folder, a pipe, a socket, another device). 0 for a terminal, and for a device
// this process may not open (GPSBabel then tries it and reports). Nothing is ever created
// or written at the name.
int refusPortSerie(const QString& device);

class NmeaLine {
public:
    // Opens the device and sets it up when it is a terminal; leaves anything else as it
    // is, refused (see refusPortSerie) or, for a device that cannot be opened, to GPSBabel.
    NmeaLine(const QString& device, int vitesse, bool download);
    // Closes the device: some drivers reset the line on the last close, so this object
    // must outlive the GPSBabel run.
    ~NmeaLine();
    NmeaLine(const NmeaLine&) = delete;
    NmeaLine& operator=(const NmeaLine&) = delete;

    // Whether a terminal was found and set up.
    bool isSetUp() const { return fd_ >= 0; }
    // The refusal of the device, as refusPortSerie gives it.
    int refus() const { return refus_; }
    // The open line, non-blocking; -1 when not set up.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    int refus_ = 0;
};

}  // namespace sotrix
