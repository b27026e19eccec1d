/* Stand-in for the maker's firmware-service driver, for running the Windows build's real driver
 * path (SetupAPI discovery, CreateFileW, DeviceIoControl) under Wine. It knows nothing of the
 * driver protocol: every buffered I/O control of a client is handed to a user-mode relay (see
 * standin/relay_link.h), which forwards it to the simulated driver, and the client's request is
 * completed with the reply's bytes, length and status. What the device shows to discovery (its
 * interface classes) comes from its registry key, written by the installer.
 *
 * Imports only ntoskrnl.exe. Under Wine it runs inside winedevice.exe, where only part of the
 * kernel exists, so it keeps to plain WDM calls. */
#include <ntddk.h>

#include "standin/relay_link.h"

#define STANDIN_MAX_INTERFACES 4

/* The client device (the PnP function device the program opens). */
typedef struct CLIENT_EXTENSION {
  PDEVICE_OBJECT lower;
  ULONG interfaceCount;
  UNICODE_STRING interfaces[STANDIN_MAX_INTERFACES];
} CLIENT_EXTENSION;

/* Relay state. The cancel spin lock guards all of it and the cancel routines of the IRPs held
 * here, so that a request is completed exactly once whether it is answered, cancelled or failed
 * because the relay went away. */
static PDEVICE_OBJECT g_controlDevice;
static PFILE_OBJECT g_relayFile;  /* the relay's open of the control device, or NULL */
static PIRP g_waitIrp;            /* the relay's pending wait, or NULL */
static LIST_ENTRY g_queued;       /* client requests not yet handed to the relay */
static LIST_ENTRY g_delivered;    /* client requests the relay is answering */
static ULONG g_nextRequestId;
static LONG g_nextOpenNumber;     /* numbers the client's opens (kept in FsContext) */

/* Per client IRP: its request id, kept in a driver-owned context word. */
#define REQUEST_ID(irp) ((irp)->Tail.Overlay.DriverContext[0])

static void PutU32(UCHAR* at, ULONG value) {
  at[0] = (UCHAR)value;
  at[1] = (UCHAR)(value >> 8);
  at[2] = (UCHAR)(value >> 16);
  at[3] = (UCHAR)(value >> 24);
}

static ULONG GetU32(const UCHAR* at) {
  return (ULONG)at[0] | (ULONG)at[1] << 8 | (ULONG)at[2] << 16 | (ULONG)at[3] << 24;
}

static NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG_PTR information) {
  irp->IoStatus.Status = status;
  irp->IoStatus.Information = information;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return status;
}

/* ---- Interface classes of the client device ---------------------------------------------- */

/* Registers the interface classes the installer wrote into the device's hardware key; a device
 * without the value registers none (discovery then finds no driver). */
static void RegisterInterfaces(PDEVICE_OBJECT pdo, CLIENT_EXTENSION* ext) {
  HANDLE key;
  if (!NT_SUCCESS(IoOpenDeviceRegistryKey(pdo, PLUGPLAY_REGKEY_DEVICE, KEY_READ, &key))) return;
  ULONG storage[128]; /* ULONG-aligned for the information structure */
  UCHAR* buffer = (UCHAR*)storage;
  UNICODE_STRING name;
  RtlInitUnicodeString(&name, STANDIN_INTERFACE_CLASSES_VALUE);
  ULONG length = 0;
  const NTSTATUS status = ZwQueryValueKey(key, &name, KeyValuePartialInformation, buffer, sizeof(storage), &length);
  ZwClose(key);
  if (!NT_SUCCESS(status)) return;
  const KEY_VALUE_PARTIAL_INFORMATION* value = (const KEY_VALUE_PARTIAL_INFORMATION*)buffer;
  if (value->Type != REG_MULTI_SZ) return;
  const ULONG dataOffset = FIELD_OFFSET(KEY_VALUE_PARTIAL_INFORMATION, Data);
  ULONG chars = value->DataLength / sizeof(WCHAR);
  if (chars > (sizeof(storage) - dataOffset) / sizeof(WCHAR)) chars = (sizeof(storage) - dataOffset) / sizeof(WCHAR);
  const WCHAR* text = (const WCHAR*)value->Data;
  ULONG at = 0;
  while (at < chars && text[at] != 0 && ext->interfaceCount < STANDIN_MAX_INTERFACES) {
    ULONG end = at;
    while (end < chars && text[end] != 0) ++end;
    UNICODE_STRING guidText;
    guidText.Buffer = (PWSTR)&text[at];
    guidText.Length = (USHORT)((end - at) * sizeof(WCHAR));
    guidText.MaximumLength = guidText.Length;
    GUID guid;
    if (NT_SUCCESS(RtlGUIDFromString(&guidText, &guid)) &&
        NT_SUCCESS(IoRegisterDeviceInterface(pdo, &guid, NULL, &ext->interfaces[ext->interfaceCount]))) {
      ++ext->interfaceCount;
    }
    at = end + 1;
  }
}

static void SetInterfaces(CLIENT_EXTENSION* ext, BOOLEAN enable) {
  for (ULONG i = 0; i < ext->interfaceCount; ++i) IoSetDeviceInterfaceState(&ext->interfaces[i], enable);
}

static NTSTATUS AddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo) {
  PDEVICE_OBJECT device;
  NTSTATUS status = IoCreateDevice(driver, sizeof(CLIENT_EXTENSION), NULL, FILE_DEVICE_UNKNOWN,
                                   FILE_DEVICE_SECURE_OPEN, FALSE, &device);
  if (!NT_SUCCESS(status)) return status;
  CLIENT_EXTENSION* ext = (CLIENT_EXTENSION*)device->DeviceExtension;
  RtlZeroMemory(ext, sizeof(*ext));
  RegisterInterfaces(pdo, ext);
  ext->lower = IoAttachDeviceToDeviceStack(device, pdo);
  if (ext->lower == NULL) {
    for (ULONG i = 0; i < ext->interfaceCount; ++i) RtlFreeUnicodeString(&ext->interfaces[i]);
    IoDeleteDevice(device);
    return STATUS_NO_SUCH_DEVICE;
  }
  device->Flags |= DO_BUFFERED_IO;
  device->Flags &= ~DO_DEVICE_INITIALIZING;
  return STATUS_SUCCESS;
}

static NTSTATUS DispatchPnp(PDEVICE_OBJECT device, PIRP irp) {
  if (device == g_controlDevice) return Complete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
  CLIENT_EXTENSION* ext = (CLIENT_EXTENSION*)device->DeviceExtension;
  switch (IoGetCurrentIrpStackLocation(irp)->MinorFunction) {
    case IRP_MN_START_DEVICE:
      SetInterfaces(ext, TRUE);
      break;
    case IRP_MN_SURPRISE_REMOVAL:
      SetInterfaces(ext, FALSE);
      irp->IoStatus.Status = STATUS_SUCCESS;
      break;
    case IRP_MN_REMOVE_DEVICE: {
      SetInterfaces(ext, FALSE);
      irp->IoStatus.Status = STATUS_SUCCESS;
      IoSkipCurrentIrpStackLocation(irp);
      const NTSTATUS status = IoCallDriver(ext->lower, irp);
      IoDetachDevice(ext->lower);
      for (ULONG i = 0; i < ext->interfaceCount; ++i) RtlFreeUnicodeString(&ext->interfaces[i]);
      IoDeleteDevice(device);
      return status;
    }
    case IRP_MN_QUERY_REMOVE_DEVICE:
    case IRP_MN_CANCEL_REMOVE_DEVICE:
    case IRP_MN_QUERY_STOP_DEVICE:
    case IRP_MN_CANCEL_STOP_DEVICE:
    case IRP_MN_STOP_DEVICE:
      irp->IoStatus.Status = STATUS_SUCCESS;
      break;
    default:
      break;
  }
  IoSkipCurrentIrpStackLocation(irp);
  return IoCallDriver(ext->lower, irp);
}

static NTSTATUS DispatchPower(PDEVICE_OBJECT device, PIRP irp) {
  if (device == g_controlDevice) return Complete(irp, STATUS_SUCCESS, 0);
  CLIENT_EXTENSION* ext = (CLIENT_EXTENSION*)device->DeviceExtension;
  PoStartNextPowerIrp(irp);
  IoSkipCurrentIrpStackLocation(irp);
  return PoCallDriver(ext->lower, irp);
}

/* ---- Relaying client requests ------------------------------------------------------------- */

/* Writes the request record of `client` into the relay's wait buffer. */
static ULONG WriteRequestRecord(PIRP client, UCHAR* record) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(client);
  const ULONG input = stack->Parameters.DeviceIoControl.InputBufferLength;
  PutU32(record + 0, (ULONG)(ULONG_PTR)REQUEST_ID(client));
  PutU32(record + 4, (ULONG)(ULONG_PTR)stack->FileObject->FsContext);
  PutU32(record + 8, stack->Parameters.DeviceIoControl.IoControlCode);
  PutU32(record + 12, input);
  PutU32(record + 16, stack->Parameters.DeviceIoControl.OutputBufferLength);
  if (input != 0) RtlCopyMemory(record + STANDIN_REQUEST_HEADER, client->AssociatedIrp.SystemBuffer, input);
  return STANDIN_REQUEST_HEADER + input;
}

/* With the cancel lock held: when the relay waits and a client request is queued, hands the
 * oldest one over and returns the wait IRP for the caller to complete after releasing the lock. */
static PIRP DeliverLocked(void) {
  if (g_waitIrp == NULL || IsListEmpty(&g_queued)) return NULL;
  PIRP wait = g_waitIrp;
  if (IoSetCancelRoutine(wait, NULL) == NULL) return NULL; /* being cancelled */
  g_waitIrp = NULL;
  PLIST_ENTRY entry = RemoveHeadList(&g_queued);
  PIRP client = CONTAINING_RECORD(entry, IRP, Tail.Overlay.ListEntry);
  InsertTailList(&g_delivered, entry);
  wait->IoStatus.Information = WriteRequestRecord(client, (UCHAR*)wait->AssociatedIrp.SystemBuffer);
  wait->IoStatus.Status = STATUS_SUCCESS;
  return wait;
}

static void CancelClient(PDEVICE_OBJECT device, PIRP irp) {
  (void)device;
  RemoveEntryList(&irp->Tail.Overlay.ListEntry);
  IoReleaseCancelSpinLock(irp->CancelIrql);
  Complete(irp, STATUS_CANCELLED, 0);
}

static void CancelWait(PDEVICE_OBJECT device, PIRP irp) {
  (void)device;
  if (g_waitIrp == irp) g_waitIrp = NULL;
  IoReleaseCancelSpinLock(irp->CancelIrql);
  Complete(irp, STATUS_CANCELLED, 0);
}

/* Queues a client's I/O control for the relay; without a relay it fails. */
static NTSTATUS Submit(PIRP irp) {
  const ULONG input = IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl.InputBufferLength;
  if (input > STANDIN_RELAY_BUFFER_BYTES - STANDIN_REQUEST_HEADER) {
    return Complete(irp, STATUS_INSUFFICIENT_RESOURCES, 0);
  }
  KIRQL irql;
  IoAcquireCancelSpinLock(&irql);
  if (g_relayFile == NULL) {
    IoReleaseCancelSpinLock(irql);
    return Complete(irp, STATUS_DEVICE_NOT_CONNECTED, 0);
  }
  if (++g_nextRequestId == 0) g_nextRequestId = 1;
  REQUEST_ID(irp) = (PVOID)(ULONG_PTR)g_nextRequestId;
  IoSetCancelRoutine(irp, CancelClient);
  if (irp->Cancel && IoSetCancelRoutine(irp, NULL) != NULL) {
    IoReleaseCancelSpinLock(irql);
    return Complete(irp, STATUS_CANCELLED, 0);
  }
  IoMarkIrpPending(irp);
  InsertTailList(&g_queued, &irp->Tail.Overlay.ListEntry);
  PIRP wait = DeliverLocked();
  IoReleaseCancelSpinLock(irql);
  if (wait != NULL) IoCompleteRequest(wait, IO_NO_INCREMENT);
  return STATUS_PENDING;
}

/* ---- The relay's side --------------------------------------------------------------------- */

static NTSTATUS RelayWait(PIRP irp, PIO_STACK_LOCATION stack) {
  if (stack->Parameters.DeviceIoControl.OutputBufferLength < STANDIN_RELAY_BUFFER_BYTES) {
    return Complete(irp, STATUS_BUFFER_TOO_SMALL, 0);
  }
  KIRQL irql;
  IoAcquireCancelSpinLock(&irql);
  if (stack->FileObject != g_relayFile || g_waitIrp != NULL) {
    IoReleaseCancelSpinLock(irql);
    return Complete(irp, STATUS_INVALID_DEVICE_STATE, 0);
  }
  IoSetCancelRoutine(irp, CancelWait);
  if (irp->Cancel && IoSetCancelRoutine(irp, NULL) != NULL) {
    IoReleaseCancelSpinLock(irql);
    return Complete(irp, STATUS_CANCELLED, 0);
  }
  IoMarkIrpPending(irp);
  g_waitIrp = irp;
  PIRP wait = DeliverLocked();
  IoReleaseCancelSpinLock(irql);
  if (wait != NULL) IoCompleteRequest(wait, IO_NO_INCREMENT);
  return STATUS_PENDING;
}

/* Completes a delivered client request with the relay's reply: the bytes land in the system
 * buffer, and the I/O manager copies them to the caller unless the status is an error. */
static void AnswerClient(PIRP client, NTSTATUS status, const UCHAR* output, ULONG outputLength) {
  const ULONG capacity = IoGetCurrentIrpStackLocation(client)->Parameters.DeviceIoControl.OutputBufferLength;
  const ULONG length = outputLength < capacity ? outputLength : capacity;
  if (length != 0) RtlCopyMemory(client->AssociatedIrp.SystemBuffer, output, length);
  Complete(client, status, length);
}

static NTSTATUS RelayComplete(PIRP irp, PIO_STACK_LOCATION stack) {
  const ULONG inputLength = stack->Parameters.DeviceIoControl.InputBufferLength;
  const UCHAR* record = (const UCHAR*)irp->AssociatedIrp.SystemBuffer;
  if (inputLength < STANDIN_REPLY_HEADER) return Complete(irp, STATUS_INVALID_PARAMETER, 0);
  const ULONG id = GetU32(record);
  const NTSTATUS status = (NTSTATUS)GetU32(record + 4);
  const ULONG outputLength = GetU32(record + 8);
  if (outputLength > inputLength - STANDIN_REPLY_HEADER) return Complete(irp, STATUS_INVALID_PARAMETER, 0);

  PIRP client = NULL;
  KIRQL irql;
  IoAcquireCancelSpinLock(&irql);
  for (PLIST_ENTRY entry = g_delivered.Flink; entry != &g_delivered; entry = entry->Flink) {
    PIRP candidate = CONTAINING_RECORD(entry, IRP, Tail.Overlay.ListEntry);
    if ((ULONG)(ULONG_PTR)REQUEST_ID(candidate) != id) continue;
    if (IoSetCancelRoutine(candidate, NULL) != NULL) {
      RemoveEntryList(entry);
      client = candidate;
    }
    break;
  }
  IoReleaseCancelSpinLock(irql);
  if (client == NULL) return Complete(irp, STATUS_NOT_FOUND, 0); /* cancelled meanwhile */
  AnswerClient(client, status, record + STANDIN_REPLY_HEADER, outputLength);
  return Complete(irp, STATUS_SUCCESS, 0);
}

/* The relay closed the control device: every request it holds or would get fails. */
static void DetachRelay(PFILE_OBJECT file) {
  LIST_ENTRY failed;
  InitializeListHead(&failed);
  PIRP wait = NULL;
  KIRQL irql;
  IoAcquireCancelSpinLock(&irql);
  if (file != g_relayFile) {
    IoReleaseCancelSpinLock(irql);
    return;
  }
  g_relayFile = NULL;
  if (g_waitIrp != NULL && IoSetCancelRoutine(g_waitIrp, NULL) != NULL) wait = g_waitIrp;
  g_waitIrp = NULL;
  PLIST_ENTRY lists[2] = {&g_queued, &g_delivered};
  for (int i = 0; i < 2; ++i) {
    PLIST_ENTRY entry = lists[i]->Flink;
    while (entry != lists[i]) {
      PLIST_ENTRY next = entry->Flink;
      PIRP client = CONTAINING_RECORD(entry, IRP, Tail.Overlay.ListEntry);
      if (IoSetCancelRoutine(client, NULL) != NULL) {
        RemoveEntryList(entry);
        InsertTailList(&failed, entry);
      }
      entry = next;
    }
  }
  IoReleaseCancelSpinLock(irql);
  while (!IsListEmpty(&failed)) {
    PIRP client = CONTAINING_RECORD(RemoveHeadList(&failed), IRP, Tail.Overlay.ListEntry);
    Complete(client, STATUS_DEVICE_NOT_CONNECTED, 0);
  }
  if (wait != NULL) Complete(wait, STATUS_CANCELLED, 0);
}

/* ---- Dispatch ----------------------------------------------------------------------------- */

/* A client's open gets its number (the simulator keeps per-open state by it). Wine does not wait
 * for this IRP before CreateFileW returns, so the open is not relayed: it could not fail anyway. */
static NTSTATUS DispatchCreate(PDEVICE_OBJECT device, PIRP irp) {
  PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
  if (device != g_controlDevice) {
    file->FsContext = (PVOID)(ULONG_PTR)(ULONG)InterlockedIncrement(&g_nextOpenNumber);
    return Complete(irp, STATUS_SUCCESS, 0);
  }
  KIRQL irql;
  IoAcquireCancelSpinLock(&irql);
  const BOOLEAN taken = g_relayFile != NULL;
  if (!taken) g_relayFile = file;
  IoReleaseCancelSpinLock(irql);
  return Complete(irp, taken ? STATUS_SHARING_VIOLATION : STATUS_SUCCESS, 0);
}

static NTSTATUS DispatchCleanup(PDEVICE_OBJECT device, PIRP irp) {
  if (device == g_controlDevice) DetachRelay(IoGetCurrentIrpStackLocation(irp)->FileObject);
  return Complete(irp, STATUS_SUCCESS, 0);
}

static NTSTATUS DispatchClose(PDEVICE_OBJECT device, PIRP irp) {
  (void)device;
  return Complete(irp, STATUS_SUCCESS, 0);
}

static NTSTATUS DispatchDeviceControl(PDEVICE_OBJECT device, PIRP irp) {
  PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
  const ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
  if (device == g_controlDevice) {
    if (code == STANDIN_IOCTL_RELAY_WAIT) return RelayWait(irp, stack);
    if (code == STANDIN_IOCTL_RELAY_COMPLETE) return RelayComplete(irp, stack);
    if (code == STANDIN_IOCTL_RELAY_CHECK) {
      return Complete(irp, stack->FileObject == g_relayFile ? STATUS_SUCCESS : STATUS_SHARING_VIOLATION, 0);
    }
    return Complete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
  }
  /* Only buffered transfers are relayed: the bytes live in the system buffer. */
  if (METHOD_FROM_CTL_CODE(code) != METHOD_BUFFERED) return Complete(irp, STATUS_INVALID_DEVICE_REQUEST, 0);
  return Submit(irp);
}

static void Unload(PDRIVER_OBJECT driver) {
  (void)driver;
  UNICODE_STRING link;
  RtlInitUnicodeString(&link, STANDIN_RELAY_LINK_NAME);
  IoDeleteSymbolicLink(&link);
  if (g_controlDevice != NULL) IoDeleteDevice(g_controlDevice);
  g_controlDevice = NULL;
}

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
  (void)registryPath;
  InitializeListHead(&g_queued);
  InitializeListHead(&g_delivered);
  UNICODE_STRING name, link;
  RtlInitUnicodeString(&name, STANDIN_RELAY_DEVICE_NAME);
  RtlInitUnicodeString(&link, STANDIN_RELAY_LINK_NAME);
  NTSTATUS status = IoCreateDevice(driver, 0, &name, FILE_DEVICE_UNKNOWN, FILE_DEVICE_SECURE_OPEN, FALSE,
                                   &g_controlDevice);
  if (!NT_SUCCESS(status)) return status;
  status = IoCreateSymbolicLink(&link, &name);
  if (!NT_SUCCESS(status)) {
    IoDeleteDevice(g_controlDevice);
    g_controlDevice = NULL;
    return status;
  }
  g_controlDevice->Flags |= DO_BUFFERED_IO;
  g_controlDevice->Flags &= ~DO_DEVICE_INITIALIZING;

  driver->MajorFunction[IRP_MJ_CREATE] = DispatchCreate;
  driver->MajorFunction[IRP_MJ_CLEANUP] = DispatchCleanup;
  driver->MajorFunction[IRP_MJ_CLOSE] = DispatchClose;
  driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchDeviceControl;
  driver->MajorFunction[IRP_MJ_PNP] = DispatchPnp;
  driver->MajorFunction[IRP_MJ_POWER] = DispatchPower;
  driver->DriverExtension->AddDevice = AddDevice;
  driver->DriverUnload = Unload;
  return STATUS_SUCCESS;
}
