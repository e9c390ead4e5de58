// The published properties of TBriselSysInfo after the base class's Name and
// Tag, in published order. Each row is one of:
//   STORED(name, type)             kept in the component, filled by the snapshot
//   MEASURED(name, type, reader)   every read runs `reader`
//   SELECTING(name, type, writer)  kept in the component; every write runs `writer`
// Every write accessor but a SELECTING one ignores the value written.
#pragma once

// clang-format off
#define BRISEL_PUBLISHED_PROPERTIES(STORED, MEASURED, SELECTING)  \
  STORED(About, String)                                   \
  STORED(cmpName, String)                                 \
  MEASURED(cmpIPAddress, String, QueryHostAddress)        \
  STORED(cmpLastBoot, String)                             \
  STORED(cmpBootTime, String)                             \
  STORED(cpuArchitecture, Word)                           \
  STORED(cpuType, Integer)                                \
  STORED(cpuActiveMask, Integer)                          \
  STORED(cpuNumber, Integer)                              \
  STORED(cpuLevel, Word)                                  \
  STORED(cpuRevision, Word)                               \
  STORED(cpuVendor, String)                               \
  STORED(cpuVendorID, String)                             \
  MEASURED(cpuSpeed, Extended, MeasureClockMHz)           \
  STORED(osMajorVersion, Integer)                         \
  STORED(osMinorVersion, Integer)                         \
  STORED(osBuildNumber, Word)                             \
  STORED(osPlatformId, Integer)                           \
  STORED(osCSDVersion, String)                            \
  STORED(osMinApplicationAddress, Integer)                \
  STORED(osMaxApplicationAddress, Integer)                \
  STORED(osVersionName, String)                           \
  STORED(osUser, String)                                  \
  STORED(osSerial, String)                                \
  STORED(osRegOrg, String)                                \
  STORED(osRegUser, String)                               \
  STORED(osTimeZone, String)                              \
  STORED(vidAdapter, String)                              \
  STORED(vidDAC, String)                                  \
  STORED(vidChip, String)                                 \
  STORED(vidMemory, Integer)                              \
  STORED(vidHorzRes, Integer)                             \
  STORED(vidVertRes, Integer)                             \
  STORED(vidColorDepth, Integer)                          \
  STORED(sndAdapter, String)                              \
  STORED(sndWaveIn, String)                               \
  STORED(sndWaveOut, String)                              \
  STORED(sndMIDIIn, String)                               \
  STORED(sndMIDIOut, String)                              \
  STORED(sndAUX, String)                                  \
  STORED(sndMixer, String)                                \
  STORED(prnName, String)                                 \
  STORED(monName, String)                                 \
  STORED(memTotalPhys, Integer)                           \
  STORED(memFreePhys, Integer)                            \
  STORED(memTotalVirtual, Integer)                        \
  STORED(memFreeVirtual, Integer)                         \
  STORED(memTotalPageFile, Integer)                       \
  STORED(memFreePageFile, Integer)                        \
  STORED(memMemUsage, Integer)                            \
  STORED(memPageSize, Integer)                            \
  STORED(memAllocationGranularity, Integer)               \
  STORED(dskMediaPresent, Boolean)                        \
  STORED(dskDiskCount, Word)                              \
  SELECTING(dskSign, Char, SelectDrive)                   \
  STORED(dskFreeSpace, Extended)                          \
  STORED(dskTotalSpace, Extended)                         \
  STORED(dskCompressed, Boolean)                          \
  STORED(dskSectorsPerCluster, Integer)                   \
  STORED(dskBytesPerSector, Integer)                      \
  STORED(dskTotalClusters, Integer)                       \
  STORED(dskFileSystem, String)                           \
  STORED(dskSerialNumber, Integer)                        \
  STORED(dskVolumeLabel, String)                          \
  STORED(dskMediaType, Integer)                           \
  STORED(dskAvailableDisks, String)                       \
  STORED(biosName, String)                                \
  STORED(biosCopyright, String)                           \
  STORED(biosExtendedInfo, String)                        \
  STORED(biosDate, String)                                \
  STORED(biosVideoVersion, String)                        \
  STORED(biosVideoDate, String)                           \
  STORED(drxVersion, String)                              \
  STORED(netAdapter, String)                              \
  STORED(dbODBCVersion, String)                           \
  STORED(dbBDEVersion, String)
// clang-format on
