/* The private link between the stand-in firmware-service driver and its user-mode relay (an
 * "inverted call"): the relay opens the driver's control device and keeps one wait request
 * pending; the driver completes it with the next client request and pends the client until the
 * relay hands the reply back. Shared by the driver (C, freestanding) and the relay (C++), so it
 * holds only constants. All records are little-endian. */
#ifndef ROMWRIGHT_STANDIN_RELAY_LINK_H
#define ROMWRIGHT_STANDIN_RELAY_LINK_H

/* The control device the relay opens: "\\.\RomwrightStandinRelay". */
#define STANDIN_RELAY_DEVICE_NAME L"\\Device\\RomwrightStandinRelay"
#define STANDIN_RELAY_LINK_NAME L"\\??\\RomwrightStandinRelay"
#define STANDIN_RELAY_USER_PATH L"\\\\.\\RomwrightStandinRelay"

/* Device type 0x8123 (a private type), buffered, any access: functions 0x801 to 0x803. They are
 * served on the control device only; the client device relays every code it receives. */
#define STANDIN_IOCTL_RELAY_WAIT 0x81232004u     /* output: the next request record */
#define STANDIN_IOCTL_RELAY_COMPLETE 0x81232008u /* input: a reply record */
/* Succeeds when the calling open is the one the driver forwards requests to (the first open of
 * the control device; a second relay is refused). Under Wine CreateFileW returns before the
 * driver has seen the open, so the relay asks this before it reports itself ready. */
#define STANDIN_IOCTL_RELAY_CHECK 0x8123200Cu

/* Request record, the output of STANDIN_IOCTL_RELAY_WAIT: one DeviceIoControl of a client.
 *   [0]  uint32 request id (never 0)
 *   [4]  uint32 open number: which open of the client device (CreateFileW) it came through,
 *        counted by the driver from 1
 *   [8]  uint32 I/O control code
 *   [12] uint32 input length n
 *   [16] uint32 output capacity: the client's output buffer length
 *   [20] n input bytes */
#define STANDIN_REQUEST_HEADER 20u

/* Reply record, the input of STANDIN_IOCTL_RELAY_COMPLETE:
 *   [0]  uint32 request id
 *   [4]  uint32 NTSTATUS to complete the client's request with
 *   [8]  uint32 output length m (at most the output capacity)
 *   [12] m output bytes */
#define STANDIN_REPLY_HEADER 12u

/* The largest request record the relay waits with; a client request that does not fit is failed
 * by the driver (STATUS_INSUFFICIENT_RESOURCES) instead of being relayed. */
#define STANDIN_RELAY_BUFFER_BYTES (256u * 1024u)

/* Value of the client device's hardware key ("Device Parameters") that names the device
 * interface classes to register: REG_MULTI_SZ of "{GUID}" texts, written by the installer. */
#define STANDIN_INTERFACE_CLASSES_VALUE L"InterfaceClasses"

#endif
