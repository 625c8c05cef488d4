'''A BlueZ 5 stand-in for tests of the Bluetooth backend.

The bluez5 template of python-dbusmock (adapters, devices, discovery) plus what it lacks for Bluetooth LE
centrals: a GATT table behind each device, exported as GattService1 / GattCharacteristic1 / GattDescriptor1
objects when the device connects and removed when it disconnects, ServicesResolved, reads, writes (recorded),
notifications (StartNotify / StopNotify and Value changes), connection failures, devices that go out of range
and come back, devices that reconnect without advertising, links that drop, devices connected by another
program, and the adapter's power switch.

Tests drive it through the org.bluez.Mock interface on the root object.
'''

import json

import dbus

from dbusmock import OBJECT_MANAGER_IFACE, mockobject
from dbusmock.templates import bluez5
# The bluez5 template's own D-Bus methods (AddAdapter, AddDevice, ...) are picked up from this module.
from dbusmock.templates.bluez5 import *  # noqa: F401,F403 pylint: disable=wildcard-import,unused-wildcard-import

BUS_NAME = 'org.bluez'
MAIN_OBJ = '/'
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

MOCK_IFACE = 'org.bluez.Mock'
ADAPTER_IFACE = 'org.bluez.Adapter1'
DEVICE_IFACE = 'org.bluez.Device1'
SERVICE_IFACE = 'org.bluez.GattService1'
CHAR_IFACE = 'org.bluez.GattCharacteristic1'
DESC_IFACE = 'org.bluez.GattDescriptor1'
CCCD_UUID = '00002902-0000-1000-8000-00805f9b34fb'


def load(mock, parameters):
    bluez5.load(mock, parameters)


def long_uuid(text):
    text = str(text).lower()
    if len(text) == 4:
        return f'0000{text}-0000-1000-8000-00805f9b34fb'
    return text


def device_path(adapter, address):
    return f'/org/bluez/{adapter}/dev_' + address.replace(':', '_').upper()


def device_object(adapter, address):
    path = device_path(adapter, address)
    if path not in mockobject.objects:
        raise dbus.exceptions.DBusException(f'No device {address}', name=MOCK_IFACE + '.NoSuchDevice')
    return mockobject.objects[path]


def byte_array(values):
    return dbus.Array([dbus.Byte(int(v)) for v in values], signature='y')


def value_bytes(value):
    if isinstance(value, str):
        return byte_array(value.encode('utf-8'))
    return byte_array(value)


def set_device_properties(device, properties):
    for name, value in properties.items():
        device.props[DEVICE_IFACE][name] = value
    device.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as',
                      [DEVICE_IFACE, dbus.Dictionary(properties, signature='sv'), dbus.Array([], signature='s')])


def char_read(char, _options):
    if char.fake_read_error:
        raise dbus.exceptions.DBusException('Operation failed', name='org.bluez.Error.Failed')
    return char.props[CHAR_IFACE]['Value']


def char_write(char, value, options):
    kind = str(options.get('type', ''))
    char.fake_writes.append((bytes(value), kind))
    if char.fake_write_error:
        raise dbus.exceptions.DBusException('Operation failed', name='org.bluez.Error.Failed')


def char_start_notify(char):
    char.props[CHAR_IFACE]['Notifying'] = dbus.Boolean(True)
    char.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as',
                    [CHAR_IFACE, dbus.Dictionary({'Notifying': dbus.Boolean(True)}, signature='sv'),
                     dbus.Array([], signature='s')])


def char_stop_notify(char):
    char.props[CHAR_IFACE]['Notifying'] = dbus.Boolean(False)
    char.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as',
                    [CHAR_IFACE, dbus.Dictionary({'Notifying': dbus.Boolean(False)}, signature='sv'),
                     dbus.Array([], signature='s')])


def desc_read(desc, _options):
    return desc.props[DESC_IFACE]['Value']


def desc_write(desc, value, _options):
    desc.props[DESC_IFACE]['Value'] = byte_array(value)


def export_gatt(device):
    '''Exports the device's GATT table, the way BlueZ does once it has resolved the services.'''
    root = mockobject.objects['/']
    handle = 0x0010
    for service in device.fake_gatt.get('services', []):
        service_path = f'{device.path}/service{handle:04x}'
        handle += 1
        root.AddObject(service_path, SERVICE_IFACE, {
            'UUID': dbus.String(long_uuid(service['uuid'])),
            'Primary': dbus.Boolean(True),
            'Device': dbus.ObjectPath(device.path),
            'Includes': dbus.Array([], signature='o'),
        }, [])
        device.fake_exported.append(service_path)
        root.object_manager_emit_added(service_path)
        for characteristic in service.get('characteristics', []):
            char_path = f'{service_path}/char{handle:04x}'
            handle += 2
            flags = characteristic.get('flags', [])
            root.AddObject(char_path, CHAR_IFACE, {
                'UUID': dbus.String(long_uuid(characteristic['uuid'])),
                'Service': dbus.ObjectPath(service_path),
                'Value': value_bytes(characteristic.get('value', [])),
                'Notifying': dbus.Boolean(False),
                'Flags': dbus.Array(flags, signature='s'),
            }, [])
            char = mockobject.objects[char_path]
            char.fake_writes = []
            char.fake_write_error = bool(characteristic.get('failWrites', False))
            char.fake_read_error = bool(characteristic.get('failReads', False))
            char.AddMethods(CHAR_IFACE, [
                ('ReadValue', 'a{sv}', 'ay', char_read),
                ('WriteValue', 'aya{sv}', '', char_write),
                ('StartNotify', '', '', char_start_notify),
                ('StopNotify', '', '', char_stop_notify),
            ])
            device.fake_exported.append(char_path)
            root.object_manager_emit_added(char_path)
            if 'notify' in flags or 'indicate' in flags:
                desc_path = f'{char_path}/desc{handle:04x}'
                handle += 1
                root.AddObject(desc_path, DESC_IFACE, {
                    'UUID': dbus.String(CCCD_UUID),
                    'Characteristic': dbus.ObjectPath(char_path),
                    'Value': byte_array([0, 0]),
                }, [])
                mockobject.objects[desc_path].AddMethods(DESC_IFACE, [
                    ('ReadValue', 'a{sv}', 'ay', desc_read),
                    ('WriteValue', 'aya{sv}', '', desc_write),
                ])
                device.fake_exported.append(desc_path)
                root.object_manager_emit_added(desc_path)


def unexport_gatt(device):
    root = mockobject.objects['/']
    for path in reversed(device.fake_exported):
        interfaces = list(mockobject.objects[path].props.keys())
        root.RemoveObject(path)
        root.EmitSignal(OBJECT_MANAGER_IFACE, 'InterfacesRemoved', 'oas',
                        [dbus.ObjectPath(path), dbus.Array(interfaces, signature='s')])
    device.fake_exported = []


def link_up(device):
    device.connected = True
    set_device_properties(device, {'Connected': dbus.Boolean(True)})
    export_gatt(device)
    resolved = [long_uuid(s['uuid']) for s in device.fake_gatt.get('services', [])]
    set_device_properties(device, {'ServicesResolved': dbus.Boolean(True),
                                   'UUIDs': dbus.Array(resolved, signature='s')})


def link_down(device):
    device.connected = False
    set_device_properties(device, {'ServicesResolved': dbus.Boolean(False)})
    unexport_gatt(device)
    set_device_properties(device, {'Connected': dbus.Boolean(False)})


def device_connect(device):
    device.fake_connect_calls += 1
    if device.fake_connect_error:
        name, message = device.fake_connect_error
        raise dbus.exceptions.DBusException(message, name=name)
    if not device.fake_in_range:
        raise dbus.exceptions.DBusException('le-connection-abort-by-local', name='org.bluez.Error.Failed')
    adapter = mockobject.objects[str(device.props[DEVICE_IFACE]['Adapter'])]
    if not adapter.props[ADAPTER_IFACE]['Powered']:
        raise dbus.exceptions.DBusException('Resource Not Ready', name='org.bluez.Error.NotReady')
    if device.connected:
        raise dbus.exceptions.DBusException('Already Connected', name='org.bluez.Error.AlreadyConnected')
    if device.fake_fails_during_setup:
        set_device_properties(device, {'Connected': dbus.Boolean(True)})
        set_device_properties(device, {'Connected': dbus.Boolean(False)})
        raise dbus.exceptions.DBusException('Software caused connection abort', name='org.bluez.Error.Failed')
    if device.fake_stalls_resolve:
        # Connected, but the services never resolve (a stalled discovery, a device that wants pairing).
        device.connected = True
        set_device_properties(device, {'Connected': dbus.Boolean(True)})
        return
    link_up(device)


def device_disconnect(device):
    device.fake_disconnect_calls += 1
    if not device.connected:
        raise dbus.exceptions.DBusException('Not Connected', name='org.bluez.Error.NotConnected')
    if device.fake_stalls_resolve and not device.fake_exported:
        device.connected = False
        set_device_properties(device, {'Connected': dbus.Boolean(False)})
        return
    link_down(device)


@dbus.service.method(MOCK_IFACE, in_signature='sssn', out_signature='s')
def AddLeDevice(self, adapter, address, gatt_json, rssi):
    '''Adds an LE device with a GATT table.

    gatt_json: {"name": text (absent: no name), "advertised": [service uuids],
                "services": [{"uuid": "180d", "characteristics": [{"uuid": "2a37", "flags": ["notify"],
                              "value": [bytes] or text, "failWrites": bool, "failReads": bool}]}]}
    '''
    gatt = json.loads(gatt_json)
    name = gatt.get('name')
    path = bluez5.AddDevice(self, adapter, address, name if name is not None else address.replace(':', '-'))
    device = mockobject.objects[path]
    if name is None:
        del device.props[DEVICE_IFACE]['Name']
    device.props[DEVICE_IFACE]['UUIDs'] = dbus.Array([long_uuid(u) for u in gatt.get('advertised', [])],
                                                     signature='s')
    device.props[DEVICE_IFACE]['RSSI'] = dbus.Int16(rssi)
    device.fake_gatt = gatt
    device.fake_exported = []
    device.fake_connect_error = None
    device.fake_fails_during_setup = False
    device.fake_stalls_resolve = False
    device.fake_in_range = True
    device.fake_advertising = True
    device.fake_connect_calls = 0
    device.fake_disconnect_calls = 0
    device.AddMethods(DEVICE_IFACE, [
        ('Connect', '', '', device_connect),
        ('Disconnect', '', '', device_disconnect),
    ])
    return path


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def ConnectFromElsewhere(_self, adapter, address):
    '''Another program connects the device: BlueZ shows it connected with its services resolved.'''
    link_up(device_object(adapter, address))


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='')
def DropLink(_self, adapter, address):
    '''The device or the radio ends the link.'''
    device = device_object(adapter, address)
    if device.connected:
        link_down(device)


@dbus.service.method(MOCK_IFACE, in_signature='ssb', out_signature='')
def SetInRange(_self, adapter, address, in_range):
    '''Out of range, connection attempts fail; back in range, an advertisement is seen while discovering
    (unless the device's advertising is withheld).'''
    device = device_object(adapter, address)
    device.fake_in_range = in_range
    adapter_obj = mockobject.objects[f'/org/bluez/{adapter}']
    if in_range and device.fake_advertising and adapter_obj.props[ADAPTER_IFACE]['Discovering']:
        set_device_properties(device, {'RSSI': dbus.Int16(-60)})


# What BlueZ learns of a device only from its advertisements.
ADVERTISED_PROPERTIES = ('RSSI', 'TxPower', 'ManufacturerData', 'ServiceData', 'AdvertisingFlags', 'AdvertisingData')


@dbus.service.method(MOCK_IFACE, in_signature='ssb', out_signature='')
def SetAdvertising(_self, adapter, address, advertising):
    '''Withheld, BlueZ has no advertisement of the device: no signal strength or advertised data, so no scan
    result names it, while a connection request still reaches it in range (a device that reconnects straight
    to the central it knows). Given back, it is seen again with its signal strength.'''
    device = device_object(adapter, address)
    device.fake_advertising = advertising
    if advertising:
        set_device_properties(device, {'RSSI': dbus.Int16(-60)})
        return
    gone = [name for name in ADVERTISED_PROPERTIES if name in device.props[DEVICE_IFACE]]
    for name in gone:
        del device.props[DEVICE_IFACE][name]
    device.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as',
                      [DEVICE_IFACE, dbus.Dictionary({}, signature='sv'), dbus.Array(gone, signature='s')])


@dbus.service.method(MOCK_IFACE, in_signature='ssss', out_signature='')
def SetConnectError(_self, adapter, address, error_name, message):
    '''Makes Connect fail with the given D-Bus error (an empty name clears it).'''
    device = device_object(adapter, address)
    device.fake_connect_error = (error_name, message) if error_name else None


@dbus.service.method(MOCK_IFACE, in_signature='ssb', out_signature='')
def SetFailsDuringSetup(_self, adapter, address, fails):
    '''Makes the link come up and go down again before its services are resolved.'''
    device_object(adapter, address).fake_fails_during_setup = fails


@dbus.service.method(MOCK_IFACE, in_signature='ssb', out_signature='')
def SetStallsResolve(_self, adapter, address, stalls):
    '''Makes the link come up without its services ever being resolved.'''
    device_object(adapter, address).fake_stalls_resolve = stalls


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='ii')
def ConnectCalls(_self, adapter, address):
    '''How often Connect and Disconnect were called on the device.'''
    device = device_object(adapter, address)
    return (device.fake_connect_calls, device.fake_disconnect_calls)


def find_characteristic(device, uuid):
    for path in device.fake_exported:
        obj = mockobject.objects[path]
        if CHAR_IFACE in obj.props and str(obj.props[CHAR_IFACE]['UUID']) == long_uuid(uuid):
            return obj
    raise dbus.exceptions.DBusException(f'No characteristic {uuid} exported', name=MOCK_IFACE + '.NoSuchCharacteristic')


@dbus.service.method(MOCK_IFACE, in_signature='sssay', out_signature='b')
def Notify(_self, adapter, address, uuid, value):
    '''The device sends a notification; BlueZ passes it on only while notifications are switched on.'''
    char = find_characteristic(device_object(adapter, address), uuid)
    if not char.props[CHAR_IFACE]['Notifying']:
        return False
    char.props[CHAR_IFACE]['Value'] = byte_array(value)
    char.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as',
                    [CHAR_IFACE, dbus.Dictionary({'Value': byte_array(value)}, signature='sv'),
                     dbus.Array([], signature='s')])
    return True


@dbus.service.method(MOCK_IFACE, in_signature='sss', out_signature='a(ays)')
def Writes(_self, adapter, address, uuid):
    '''The values written to a characteristic, each with its write type ("request" or "command").'''
    char = find_characteristic(device_object(adapter, address), uuid)
    return dbus.Array([dbus.Struct((byte_array(v), dbus.String(t))) for v, t in char.fake_writes],
                      signature='(ays)')


@dbus.service.method(MOCK_IFACE, in_signature='sss', out_signature='b')
def IsNotifying(_self, adapter, address, uuid):
    char = find_characteristic(device_object(adapter, address), uuid)
    return bool(char.props[CHAR_IFACE]['Notifying'])


@dbus.service.method(MOCK_IFACE, in_signature='sb', out_signature='')
def SetPowered(_self, adapter, powered):
    '''The adapter's power switch.'''
    adapter_obj = mockobject.objects[f'/org/bluez/{adapter}']
    adapter_obj.props[ADAPTER_IFACE]['Powered'] = dbus.Boolean(powered)
    adapter_obj.EmitSignal(dbus.PROPERTIES_IFACE, 'PropertiesChanged', 'sa{sv}as',
                           [ADAPTER_IFACE, dbus.Dictionary({'Powered': dbus.Boolean(powered)}, signature='sv'),
                            dbus.Array([], signature='s')])
    if not powered:
        # Switched off, the adapter's links end.
        for path, obj in list(mockobject.objects.items()):
            if (path.startswith(f'/org/bluez/{adapter}/dev_') and DEVICE_IFACE in obj.props
                    and getattr(obj, 'connected', False)):
                link_down(obj)
