<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>CommandLine</name>
    <message>
        <source>Сервисная программа для цифровых щитовых индикаторов на линии RS-485 (протоколы Korsalin и ModBus RTU).</source>
        <translation>Service tool for digital panel indicators on an RS-485 line (Korsalin and ModBus RTU protocols).</translation>
    </message>
    <message>
        <source>Лишний аргумент: %1</source>
        <translation>Unexpected argument: %1</translation>
    </message>
    <message>
        <source>Параметр --%1 указан несколько раз</source>
        <translation>Option --%1 is given more than once</translation>
    </message>
    <message>
        <source>Не задано значение параметра --%1</source>
        <translation>Option --%1 needs a value</translation>
    </message>
    <message>
        <source>Параметр --lang: ожидается ru или en, получено &quot;%1&quot;</source>
        <translation>Option --lang: expected ru or en, got &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Показать эту справку и выйти.</source>
        <translation>Show this help and exit.</translation>
    </message>
    <message>
        <source>Показать версию программы и выйти.</source>
        <translation>Show the program&apos;s version and exit.</translation>
    </message>
    <message>
        <source>порт</source>
        <translation>port</translation>
    </message>
    <message>
        <source>Взять настройки из указанного файла вместо setup.cfg в папке документов; при выходе они сохраняются в него же.</source>
        <translation>Read the settings from this file instead of setup.cfg in the documents folder; they are saved back to it on exit.</translation>
    </message>
    <message>
        <source>файл</source>
        <translation>file</translation>
    </message>
    <message>
        <source>Язык программы: ru (русский) или en (английский). Без этого параметра — значение Lang в разделе [form] файла настроек; по умолчанию русский.</source>
        <translation>Language of the program: ru (Russian) or en (English). Without this option, the value of Lang in section [form] of the settings file; Russian by default.</translation>
    </message>
    <message>
        <source>язык</source>
        <translation>language</translation>
    </message>
    <message>
        <source>Справка: pultimo --help</source>
        <translation>Help: pultimo --help</translation>
    </message>
    <message>
        <source>Параметр --timeout: ожидается целое число от 1 до %1, получено &quot;%2&quot;</source>
        <translation>Option --timeout: expected a whole number from 1 to %1, got &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Работать в этот раз через указанный порт (например, /dev/ttyUSB0, COM3, rfc2217://192.168.0.10:4001 или tcp://192.168.0.10:4001). В настройках остаётся прежний порт.</source>
        <translation>Use the given port for this run (for example /dev/ttyUSB0, COM3, rfc2217://192.168.0.10:4001 or tcp://192.168.0.10:4001). The settings keep their port.</translation>
    </message>
    <message>
        <source>Ждать ответа прибора в этот раз указанное число миллисекунд (по умолчанию — значение Timeout в разделе [Port] файла настроек, обычно 370).</source>
        <translation>Wait this many milliseconds for each reply of the device in this run (by default Timeout under [Port] of the configuration file, usually 370).</translation>
    </message>
    <message>
        <source>мс</source>
        <translation>ms</translation>
    </message>
</context>
<context>
    <name>CommissioningTexts</name>
    <message>
        <source>%1, строка %2, столбец %3: %4</source>
        <translation>%1, row %2, column %3: %4</translation>
    </message>
    <message>
        <source>%1: нет такого файла, или это не обычный файл до %2 байт</source>
        <translation>%1: no such file, or not a regular file of at most %2 bytes</translation>
    </message>
    <message>
        <source>%1: не удалось прочитать план (%2)</source>
        <translation>%1: cannot read the plan (%2)</translation>
    </message>
    <message>
        <source>%1: первая строка должна быть address,serial,year,profile</source>
        <translation>%1: the first line must be address,serial,year,profile</translation>
    </message>
    <message>
        <source>%1: в плане нет ни одного прибора</source>
        <translation>%1: the plan has no units</translation>
    </message>
    <message>
        <source>ожидается 4 столбца, получено %1</source>
        <translation>4 columns expected, got %1</translation>
    </message>
    <message>
        <source>ожидается целое число от %1 до %2, получено &quot;%3&quot;</source>
        <translation>an integer from %1 to %2 expected, got &quot;%3&quot;</translation>
    </message>
    <message>
        <source>адрес %1 уже задан в строке %2</source>
        <translation>address %1 is already given in row %2</translation>
    </message>
    <message>
        <source>заводской номер %1 уже задан в строке %2</source>
        <translation>factory number %1 is already given in row %2</translation>
    </message>
    <message>
        <source>%1: профиль меняет скорость линии, прибор будет потерян</source>
        <translation>%1: the profile changes the line speed, the unit would be lost</translation>
    </message>
    <message>
        <source>%1, строка %2: испорченная запись</source>
        <translation>%1, line %2: damaged record</translation>
    </message>
    <message>
        <source>%1: ошибка записи сводки (%2)</source>
        <translation>%1: error writing the summary (%2)</translation>
    </message>
    <message>
        <source>Ввод в эксплуатацию</source>
        <translation>Commissioning</translation>
    </message>
    <message>
        <source>План</source>
        <translation>Plan</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Приборов в плане: %1. Исправны: %2. С ошибкой: %3. Не введены: %4.</source>
        <translation>Units in the plan: %1. OK: %2. Failed: %3. Not done: %4.</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Строка</source>
        <translation>Row</translation>
    </message>
    <message>
        <source>Найден</source>
        <translation>Found</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Заводской номер</source>
        <translation>Factory number</translation>
    </message>
    <message>
        <source>Год</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Расхождения</source>
        <translation>Differences</translation>
    </message>
    <message>
        <source>identity: прибор не сообщил заводской номер и год, а план задаёт их не полностью</source>
        <translation>identity: the unit did not tell its factory number and year, and the plan gives only one of them</translation>
    </message>
    <message>
        <source>%1: не удалось открыть отчёт (%2)</source>
        <translation>%1: cannot open the report (%2)</translation>
    </message>
    <message>
        <source>%1: ошибка записи отчёта (%2)</source>
        <translation>%1: error writing the report (%2)</translation>
    </message>
    <message>
        <source>%1: не удалось прочитать отчёт</source>
        <translation>%1: cannot read the report</translation>
    </message>
    <message>
        <source>%1: это не отчёт о вводе в эксплуатацию</source>
        <translation>%1: this is not a commissioning report</translation>
    </message>
    <message>
        <source>введён</source>
        <translation>commissioned</translation>
    </message>
    <message>
        <source>настройки не совпали</source>
        <translation>settings differ</translation>
    </message>
    <message>
        <source>прибор не отвечает</source>
        <translation>the unit does not answer</translation>
    </message>
    <message>
        <source>прибор отказал</source>
        <translation>the unit refused</translation>
    </message>
    <message>
        <source>Отчёт</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>прервано</source>
        <translation>interrupted</translation>
    </message>
</context>
<context>
    <name>ConfigTexts</name>
    <message>
        <source>Не удалось сохранить настройки в файл %1: %2</source>
        <translation>Could not save the settings to file %1: %2</translation>
    </message>
    <message>
        <source>папка не существует.</source>
        <translation>the folder does not exist.</translation>
    </message>
    <message>
        <source>на месте файла находится папка.</source>
        <translation>there is a folder in place of the file.</translation>
    </message>
    <message>
        <source>файл не читается.</source>
        <translation>the file cannot be read.</translation>
    </message>
    <message>
        <source>ошибка записи (возможно, на диске нет места).</source>
        <translation>write error (the disk may be full).</translation>
    </message>
    <message>
        <source>нет доступа к файлу или папке.</source>
        <translation>no access to the file or folder.</translation>
    </message>
    <message>
        <source>ошибка файловой системы.</source>
        <translation>file system error.</translation>
    </message>
    <message>
        <source>%1 не является файлом настроек: программа работает с настройками по умолчанию и не будет записывать этот файл.</source>
        <translation>%1 is not a settings file: the program runs with the default settings and will not write this file.</translation>
    </message>
</context>
<context>
    <name>DeviceProfile</name>
    <message>
        <source>ожидается целое число от %1 до %2</source>
        <translation>expected a whole number from %1 to %2</translation>
    </message>
    <message>
        <source>ожидается объект</source>
        <translation>expected an object</translation>
    </message>
    <message>
        <source>Ключ «%1»: %2</source>
        <translation>Key &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>неизвестный ключ</source>
        <translation>unknown key</translation>
    </message>
    <message>
        <source>ожидается число</source>
        <translation>expected a number</translation>
    </message>
    <message>
        <source>ожидается одна из единиц: %1</source>
        <translation>expected one of the units: %1</translation>
    </message>
    <message>
        <source>ключ отсутствует</source>
        <translation>key is missing</translation>
    </message>
    <message>
        <source>ожидается текст не длиннее %1 знаков кириллицы или латиницы</source>
        <translation>expected a text of at most %1 Cyrillic or Latin characters</translation>
    </message>
    <message>
        <source>ожидается одна из скоростей: %1</source>
        <translation>expected one of the speeds: %1</translation>
    </message>
    <message>
        <source>ожидается объект JSON</source>
        <translation>expected a JSON object</translation>
    </message>
    <message>
        <source>Файл профиля не читается (позиция %1): %2</source>
        <translation>The profile file cannot be read (position %1): %2</translation>
    </message>
    <message>
        <source>ожидается «%1»</source>
        <translation>expected &quot;%1&quot;</translation>
    </message>
    <message>
        <source>объект не закрыт фигурной скобкой</source>
        <translation>an object is not closed with a brace</translation>
    </message>
    <message>
        <source>после имени ключа нет двоеточия</source>
        <translation>no colon after a key name</translation>
    </message>
    <message>
        <source>массив не закрыт квадратной скобкой</source>
        <translation>an array is not closed with a bracket</translation>
    </message>
    <message>
        <source>между значениями нет запятой</source>
        <translation>no comma between values</translation>
    </message>
    <message>
        <source>недопустимое значение</source>
        <translation>invalid value</translation>
    </message>
    <message>
        <source>данные оборвались на числе</source>
        <translation>the data end in a number</translation>
    </message>
    <message>
        <source>недопустимое число</source>
        <translation>invalid number</translation>
    </message>
    <message>
        <source>недопустимая escape-последовательность</source>
        <translation>invalid escape sequence</translation>
    </message>
    <message>
        <source>недопустимая последовательность UTF-8</source>
        <translation>invalid UTF-8 sequence</translation>
    </message>
    <message>
        <source>строка не закрыта кавычкой</source>
        <translation>a string is not closed with a quote</translation>
    </message>
    <message>
        <source>слишком глубокая вложенность</source>
        <translation>nested too deep</translation>
    </message>
    <message>
        <source>слишком большой документ</source>
        <translation>document too large</translation>
    </message>
    <message>
        <source>лишние символы после конца данных</source>
        <translation>characters after the end of the data</translation>
    </message>
    <message>
        <source>ожидается список ключей</source>
        <translation>a list of keys expected</translation>
    </message>
</context>
<context>
    <name>ExchangeTexts</name>
    <message>
        <source>Прибор не отвечает</source>
        <translation>Device does not respond</translation>
    </message>
    <message>
        <source>Ошибка контрольной суммы</source>
        <translation>Checksum error</translation>
    </message>
    <message>
        <source>Ошибка контрольной суммы !</source>
        <translation>Checksum error!</translation>
    </message>
    <message>
        <source>Ответ от другого прибора (адрес %1)</source>
        <translation>Reply from another device (address %1)</translation>
    </message>
    <message>
        <source>Несуществующий параметр</source>
        <translation>No such parameter</translation>
    </message>
    <message>
        <source>Неверное значение параметра</source>
        <translation>Invalid parameter value</translation>
    </message>
    <message>
        <source>Аппаратная защита</source>
        <translation>Hardware protection</translation>
    </message>
    <message>
        <source>Операция выполнена успешно</source>
        <translation>Operation completed successfully</translation>
    </message>
    <message>
        <source>Невозможно изменить номер</source>
        <translation>The number cannot be changed</translation>
    </message>
    <message>
        <source>Команда недоступна в протоколе ModBus RTU</source>
        <translation>Command not available in ModBus RTU</translation>
    </message>
    <message>
        <source>Неполный ответ прибора</source>
        <translation>Incomplete reply from the device</translation>
    </message>
    <message>
        <source>Прибор вернул исключение ModBus %1</source>
        <translation>Device returned ModBus exception %1</translation>
    </message>
    <message>
        <source>Сетевой адрес найденого прибора: %1    Протокол: %2</source>
        <translation>Address of the device found: %1    Protocol: %2</translation>
    </message>
    <message>
        <source>Неверно указан адрес устройства</source>
        <translation>Invalid device address</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>не является обычным файлом</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>нет доступа к файлу (%1)</source>
        <translation>no access to the file (%1)</translation>
    </message>
    <message>
        <source>ошибка чтения файла (%1)</source>
        <translation>error reading the file (%1)</translation>
    </message>
    <message>
        <source>ошибка записи файла (%1)</source>
        <translation>error writing the file (%1)</translation>
    </message>
</context>
<context>
    <name>LineToolTexts</name>
    <message>
        <source>Поиск приборов на линии</source>
        <translation>Find devices on the line</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Протокол</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Заводской номер</source>
        <translation>Factory number</translation>
    </message>
    <message>
        <source>Год выпуска</source>
        <translation>Year of manufacture</translation>
    </message>
    <message>
        <source>Идёт поиск...</source>
        <translation>Searching...</translation>
    </message>
    <message>
        <source>Поиск завершён. Найдено приборов: %1</source>
        <translation>Search finished. Devices found: %1</translation>
    </message>
    <message>
        <source>Остановить</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Выбрать</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Сохранить профиль</source>
        <translation>Save profile</translation>
    </message>
    <message>
        <source>Загрузить профиль</source>
        <translation>Load profile</translation>
    </message>
    <message>
        <source>Считать все настройки прибора и сохранить их в файл профиля</source>
        <translation>Read all settings of the device and save them to a profile file</translation>
    </message>
    <message>
        <source>Сравнить прибор с файлом профиля и записать профиль в прибор</source>
        <translation>Compare the device with a profile file and write the profile to the device</translation>
    </message>
    <message>
        <source>Профили приборов (*.json)</source>
        <translation>Device profiles (*.json)</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Записать заводской номер и год</source>
        <translation>Write the factory number and year</translation>
    </message>
    <message>
        <source>Записать сетевой адрес</source>
        <translation>Write the network address</translation>
    </message>
    <message>
        <source>Настройка</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>В профиле</source>
        <translation>In the profile</translation>
    </message>
    <message>
        <source>В приборе</source>
        <translation>In the device</translation>
    </message>
    <message>
        <source>Результат</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Чтение настроек прибора...</source>
        <translation>Reading the device settings...</translation>
    </message>
    <message>
        <source>Запись настроек в прибор...</source>
        <translation>Writing the settings to the device...</translation>
    </message>
    <message>
        <source>Профиль сохранён в файл %1</source>
        <translation>Profile saved to file %1</translation>
    </message>
    <message>
        <source>Прибор совпадает с профилем</source>
        <translation>The device matches the profile</translation>
    </message>
    <message>
        <source>Профиль записан, все настройки проверены</source>
        <translation>Profile written, all settings verified</translation>
    </message>
    <message>
        <source>Отличается настроек: %1</source>
        <translation>Settings that differ: %1</translation>
    </message>
    <message>
        <source>совпадает</source>
        <translation>matches</translation>
    </message>
    <message>
        <source>отличается</source>
        <translation>differs</translation>
    </message>
    <message>
        <source>записано</source>
        <translation>written</translation>
    </message>
    <message>
        <source>не читается</source>
        <translation>unreadable</translation>
    </message>
    <message>
        <source>не подтверждено</source>
        <translation>unconfirmed</translation>
    </message>
    <message>
        <source>отказ: %1</source>
        <translation>refused: %1</translation>
    </message>
    <message>
        <source>Поиск приборов</source>
        <translation>Find devices</translation>
    </message>
    <message>
        <source>Ввод в эксплуатацию…</source>
        <translation>Commissioning…</translation>
    </message>
    <message>
        <source>Ввод в эксплуатацию</source>
        <translation>Commissioning</translation>
    </message>
    <message>
        <source>Планы (*.csv)</source>
        <translation>Plans (*.csv)</translation>
    </message>
    <message>
        <source>Искать прибор на всех скоростях и протоколах</source>
        <translation>Look for the unit at every speed and protocol</translation>
    </message>
    <message>
        <source>Начать</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Пропустить</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>Строка</source>
        <translation>Row</translation>
    </message>
    <message>
        <source>Профиль</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>Строка %1: подключите прибор (адрес %2)</source>
        <translation>Row %1: connect the unit (address %2)</translation>
    </message>
    <message>
        <source>Строка %1: запись профиля</source>
        <translation>Row %1: writing the profile</translation>
    </message>
    <message>
        <source>Строка %1: запись заводского номера</source>
        <translation>Row %1: writing the factory number</translation>
    </message>
    <message>
        <source>Строка %1: запись адреса %2</source>
        <translation>Row %1: writing address %2</translation>
    </message>
    <message>
        <source>Строка %1: проверка по адресу %2</source>
        <translation>Row %1: checking at address %2</translation>
    </message>
    <message>
        <source>Прибор %1 уже введён в эксплуатацию: подключите следующий</source>
        <translation>Unit %1 is already commissioned: connect the next one</translation>
    </message>
    <message>
        <source>Строка %1: %2. Повторить или пропустить?</source>
        <translation>Row %1: %2. Retry or skip?</translation>
    </message>
    <message>
        <source>Готово. Введено приборов: %1 из %2</source>
        <translation>Done. Units commissioned: %1 of %2</translation>
    </message>
    <message>
        <source>скорость сервера</source>
        <translation>server&apos;s speed</translation>
    </message>
    <message>
        <source>Сервис</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>План…</source>
        <translation>Plan…</translation>
    </message>
    <message>
        <source>Отчёт…</source>
        <translation>Report…</translation>
    </message>
    <message>
        <source>Профиль…</source>
        <translation>Profile…</translation>
    </message>
    <message>
        <source>Отчёты (*.csv)</source>
        <translation>Reports (*.csv)</translation>
    </message>
    <message>
        <source>План ввода (CSV):</source>
        <translation>Commissioning plan (CSV):</translation>
    </message>
    <message>
        <source>Отчёт (CSV, дописывается):</source>
        <translation>Report (CSV, appended to):</translation>
    </message>
    <message>
        <source>Профиль по умолчанию (необязательно):</source>
        <translation>Default profile (optional):</translation>
    </message>
    <message>
        <source>Причина</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Не задан файл плана</source>
        <translation>No plan file given</translation>
    </message>
    <message>
        <source>Не задан файл отчёта</source>
        <translation>No report file given</translation>
    </message>
    <message>
        <source>Остановлено</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>Отчёт и сводка в папке %1</source>
        <translation>Report and summary in the folder %1</translation>
    </message>
</context>
<context>
    <name>ListenTexts</name>
    <message>
        <source>На линии оба протокола: Korsalin и ModBus RTU</source>
        <translation>Both protocols on the line: Korsalin and ModBus RTU</translation>
    </message>
    <message>
        <source>Кадры не распознаются: другая скорость линии или другой протокол?</source>
        <translation>No frames recognised: another line speed or another protocol?</translation>
    </message>
    <message>
        <source>Кадр без запроса: %1</source>
        <translation>Frame without a request: %1</translation>
    </message>
    <message>
        <source>Байты вне кадров: %1</source>
        <translation>Bytes outside frames: %1</translation>
    </message>
</context>
<context>
    <name>MonitorTexts</name>
    <message>
        <source>Монитор линии</source>
        <translation>Line monitor</translation>
    </message>
    <message>
        <source>Время (с)</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>Направление</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>Байты</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>Команда</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Параметр</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Итог</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>Ответ через (мс)</source>
        <translation>Reply after (ms)</translation>
    </message>
    <message>
        <source>норма</source>
        <translation>good</translation>
    </message>
    <message>
        <source>ошибка CRC</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>нет ответа</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>короткий ответ</source>
        <translation>short reply</translation>
    </message>
    <message>
        <source> (+%1 байт)</source>
        <translation> (+%1 bytes)</translation>
    </message>
    <message>
        <source> (пропущено: %1)</source>
        <translation> (skipped: %1)</translation>
    </message>
    <message>
        <source>исключение %1</source>
        <translation>exception %1</translation>
    </message>
    <message>
        <source>Запросов: %1     Ошибок CRC: %2     Нет ответа: %3</source>
        <translation>Requests: %1     CRC errors: %2     No reply: %3</translation>
    </message>
    <message>
        <source>Все</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Только сбои</source>
        <translation>Failures only</translation>
    </message>
    <message>
        <source>Норма</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>Ошибка CRC</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>Нет ответа</source>
        <translation>No reply</translation>
    </message>
    <message>
        <source>Исключение</source>
        <translation>Exception</translation>
    </message>
    <message>
        <source>Короткий ответ</source>
        <translation>Short reply</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Сообщения программы, не поместившиеся в строке состояния</source>
        <translation>Program messages that did not fit in the status line</translation>
    </message>
    <message>
        <source>Сохранить…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>Сохранить записи линии</source>
        <translation>Save line records</translation>
    </message>
    <message>
        <source>Текст (*.txt);;CSV (*.csv)</source>
        <translation>Text (*.txt);;CSV (*.csv)</translation>
    </message>
    <message>
        <source>Не удалось записать файл %1: %2</source>
        <translation>Could not write file %1: %2</translation>
    </message>
    <message>
        <source>Журнал…</source>
        <translation>Log…</translation>
    </message>
    <message>
        <source>Записывать показания в файл CSV</source>
        <translation>Record the readings in a CSV file</translation>
    </message>
    <message>
        <source>Журнал показаний</source>
        <translation>Readings log</translation>
    </message>
    <message>
        <source>Файл %1 уже существует. Заменить его?</source>
        <translation>File %1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>Запись показаний в %1</source>
        <translation>Recording readings to %1</translation>
    </message>
    <message>
        <source>Тренд</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>Тренд показаний</source>
        <translation>Readings trend</translation>
    </message>
    <message>
        <source>Пар.%1</source>
        <translation>Par.%1</translation>
    </message>
    <message>
        <source>−%1 мин</source>
        <translation>−%1 min</translation>
    </message>
    <message>
        <source>Прослушивание</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>Слушать линию, не передавая ни байта: обмен программы остановлен</source>
        <translation>Listen to the line without sending a byte: the program&apos;s exchange is stopped</translation>
    </message>
    <message>
        <source>Протокол</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>Запросов</source>
        <translation>Requests</translation>
    </message>
    <message>
        <source>Ответов</source>
        <translation>Replies</translation>
    </message>
    <message>
        <source>Сбоев</source>
        <translation>Failures</translation>
    </message>
    <message>
        <source>Последние значения</source>
        <translation>Last values</translation>
    </message>
    <message>
        <source>Выберите прибор, чтобы показать его показания на индикаторах</source>
        <translation>Select a unit to show its readings on the digits</translation>
    </message>
</context>
<context>
    <name>ParametersPage</name>
    <message>
        <source>Изм. сетевого адреса</source>
        <translation>Change network address</translation>
    </message>
    <message>
        <source>Прочитать сетевой адрес</source>
        <translation>Read the network address</translation>
    </message>
    <message>
        <source>Записать сетевой адрес</source>
        <translation>Write the network address</translation>
    </message>
    <message>
        <source>Характеристики параметра</source>
        <translation>Parameter properties</translation>
    </message>
    <message>
        <source>Пар. №</source>
        <translation>Par. No.</translation>
    </message>
    <message>
        <source>Номер параметра</source>
        <translation>Parameter number</translation>
    </message>
    <message>
        <source>Шкала</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>Шкала прибора (4 цифры с разделителем &quot;.&quot; например 173.2)</source>
        <translation>Device scale (4 digits with &quot;.&quot; as separator, for example 173.2)</translation>
    </message>
    <message>
        <source>Ед. изм.</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Единица измерения</source>
        <translation>Unit of measurement</translation>
    </message>
    <message>
        <source>Прочитать характеристики параметра</source>
        <translation>Read the parameter properties</translation>
    </message>
    <message>
        <source>Записать характеристики параметра</source>
        <translation>Write the parameter properties</translation>
    </message>
    <message>
        <source>Уставки</source>
        <translation>Setpoints</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
    <message>
        <source>Уставка при принижении которой шкала мигает (задается в % от шкалы прибора, спецзаказ) </source>
        <translation>Setpoint below which the display flashes (in % of the device scale, special order) </translation>
    </message>
    <message>
        <source>Прочитать нижнюю уставку</source>
        <translation>Read the low setpoint</translation>
    </message>
    <message>
        <source>Записать нижнюю уставку</source>
        <translation>Write the low setpoint</translation>
    </message>
    <message>
        <source>max</source>
        <translation>max</translation>
    </message>
    <message>
        <source>Уставка при привышении которой шкала мигает (задается в % от шкалы прибора 0-120%)</source>
        <translation>Setpoint above which the display flashes (in % of the device scale, 0-120%)</translation>
    </message>
    <message>
        <source>Прочитать верхнюю уставку</source>
        <translation>Read the high setpoint</translation>
    </message>
    <message>
        <source>Записать верхнюю уставку</source>
        <translation>Write the high setpoint</translation>
    </message>
    <message>
        <source>Яркость</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Яркость индикатора</source>
        <translation>Display brightness</translation>
    </message>
    <message>
        <source>Прочитать яркость</source>
        <translation>Read the brightness</translation>
    </message>
    <message>
        <source>Записать яркость</source>
        <translation>Write the brightness</translation>
    </message>
    <message>
        <source>Заводской номер</source>
        <translation>Factory number</translation>
    </message>
    <message>
        <source>№</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Серийный номер прибора</source>
        <translation>Serial number of the device</translation>
    </message>
    <message>
        <source>Год</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Год выпуска</source>
        <translation>Year of manufacture</translation>
    </message>
    <message>
        <source>Пар.</source>
        <translation>Par.</translation>
    </message>
    <message>
        <source>Количество измеряемых параметров</source>
        <translation>Number of measured parameters</translation>
    </message>
    <message>
        <source>Прочитать заводской номер</source>
        <translation>Read the factory number</translation>
    </message>
    <message>
        <source>Записать заводской номер</source>
        <translation>Write the factory number</translation>
    </message>
    <message>
        <source>Записать год выпуска</source>
        <translation>Write the year of manufacture</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Записать скорость интерфейса RS1</source>
        <translation>Write the speed of interface RS1</translation>
    </message>
    <message>
        <source>Записать скорость интерфейса RS2</source>
        <translation>Write the speed of interface RS2</translation>
    </message>
    <message>
        <source>Аналоговый выход</source>
        <translation>Analog output</translation>
    </message>
    <message>
        <source>Уровень выходного сигнала (Спецзаказ)</source>
        <translation>Output signal level (special order)</translation>
    </message>
    <message>
        <source>Номинальный</source>
        <translation>Nominal</translation>
    </message>
    <message>
        <source>Удвоенный</source>
        <translation>Doubled</translation>
    </message>
    <message>
        <source>Прочитать уровень выходного сигнала</source>
        <translation>Read the output signal level</translation>
    </message>
    <message>
        <source>Записать уровень выходного сигнала</source>
        <translation>Write the output signal level</translation>
    </message>
    <message>
        <source>Дополнительная информация</source>
        <translation>Additional information</translation>
    </message>
    <message>
        <source>Дополнителная информация о приборе (текст 64 символа)</source>
        <translation>Additional information about the device (text, 64 characters)</translation>
    </message>
    <message>
        <source>Прочитать дополнительную информацию</source>
        <translation>Read the additional information</translation>
    </message>
    <message>
        <source>Записать дополнительную информацию</source>
        <translation>Write the additional information</translation>
    </message>
</context>
<context>
    <name>PlainText</name>
    <message>
        <source>недопустимый управляющий символ</source>
        <translation>control character not allowed</translation>
    </message>
</context>
<context>
    <name>PortTexts</name>
    <message>
        <source>Попытка открыть несуществующий COM-порт</source>
        <translation>Attempt to open a COM port that does not exist</translation>
    </message>
    <message>
        <source>Порт занят другой программой</source>
        <translation>The port is in use by another program</translation>
    </message>
    <message>
        <source>Порт не открыт</source>
        <translation>The port is not open</translation>
    </message>
    <message>
        <source>Ошибка записи в порт</source>
        <translation>Error writing to the port</translation>
    </message>
    <message>
        <source>Ошибка чтения из порта</source>
        <translation>Error reading from the port</translation>
    </message>
    <message>
        <source>Ошибка функции PurgeComm</source>
        <translation>PurgeComm function failed</translation>
    </message>
    <message>
        <source>Ошибка функции SetupComm</source>
        <translation>SetupComm function failed</translation>
    </message>
    <message>
        <source>Ошибка функции SetCommState</source>
        <translation>SetCommState function failed</translation>
    </message>
    <message>
        <source>Ошибка функции SetCommTimeouts</source>
        <translation>SetCommTimeouts function failed</translation>
    </message>
    <message>
        <source>Ошибка функции ClearCommError</source>
        <translation>ClearCommError function failed</translation>
    </message>
    <message>
        <source>Нельзя менять свойство, пока порт открыт</source>
        <translation>The property cannot be changed while the port is open</translation>
    </message>
    <message>
        <source>Ошибка обращения к системному реестру</source>
        <translation>Error accessing the system registry</translation>
    </message>
    <message>
        <source>Порт: %1</source>
        <translation>Port: %1</translation>
    </message>
    <message>
        <source>Нет доступа к порту</source>
        <translation>No access to the port</translation>
    </message>
    <message>
        <source>Устройство %1 не существует. Проверьте, подключён ли адаптер, и выберите порт в окне «Настройка».</source>
        <translation>Device %1 does not exist. Check that the adapter is plugged in, and choose the port in the &quot;Settings&quot; window.</translation>
    </message>
    <message>
        <source>В системе не найдено ни одного последовательного порта. Подключите адаптер и выберите порт в окне «Настройка».</source>
        <translation>No serial port was found on this system. Plug in the adapter and choose the port in the &quot;Settings&quot; window.</translation>
    </message>
    <message>
        <source>Закройте программу, которая его использует, или выберите другой порт в окне «Настройка».</source>
        <translation>Close the program that uses it, or choose another port in the &quot;Settings&quot; window.</translation>
    </message>
    <message>
        <source>У пользователя нет прав на чтение и запись %1. Добавьте его в группу %2 (sudo usermod -aG %2 $USER), затем выйдите из системы и войдите снова.</source>
        <translation>The user may not read and write %1. Add the user to group %2 (sudo usermod -aG %2 $USER), then log out and log in again.</translation>
    </message>
    <message>
        <source>У пользователя нет прав на чтение и запись %1. Попросите администратора открыть доступ.</source>
        <translation>The user may not read and write %1. Ask the administrator for access.</translation>
    </message>
    <message>
        <source>%1 не является последовательным портом.</source>
        <translation>%1 is not a serial port.</translation>
    </message>
    <message>
        <source>Система не смогла открыть устройство %1.</source>
        <translation>The system could not open device %1.</translation>
    </message>
    <message>
        <source>Порт %1 потерян, ожидание его подключения</source>
        <translation>Port %1 lost, waiting for it to come back</translation>
    </message>
    <message>
        <source>Порт %1 снова открыт</source>
        <translation>Port %1 is open again</translation>
    </message>
    <message>
        <source>Система не смогла очистить очереди порта %1: %2</source>
        <translation>The system could not purge the queues of port %1: %2</translation>
    </message>
    <message>
        <source>Сервер не найден</source>
        <translation>Server not found</translation>
    </message>
    <message>
        <source>Имя %1 не найдено в сети. Проверьте адрес сервера в окне «Настройка».</source>
        <translation>The name %1 was not found on the network. Check the server&apos;s address in the &quot;Settings&quot; window.</translation>
    </message>
    <message>
        <source>Сервер отказал в соединении</source>
        <translation>The server refused the connection</translation>
    </message>
    <message>
        <source>Сервер %1 не принимает соединения на порту %2. Проверьте номер порта и включён ли порт в настройке сервера.</source>
        <translation>Server %1 accepts no connections on port %2. Check the port number and whether the port is enabled in the server&apos;s setup.</translation>
    </message>
    <message>
        <source>Сервер не отвечает</source>
        <translation>The server does not answer</translation>
    </message>
    <message>
        <source>Сервер %1 не ответил на порту %2 за 3 с. Проверьте, включён ли он и доступна ли сеть.</source>
        <translation>Server %1 did not answer on port %2 within 3 s. Check that it is on and the network is reachable.</translation>
    </message>
    <message>
        <source>Сервер %1 принял соединение на порту %2, но не ответил на согласование RFC 2217 за 3 с.</source>
        <translation>Server %1 accepted the connection on port %2 but did not answer the RFC 2217 negotiation within 3 s.</translation>
    </message>
    <message>
        <source>Порт занят другим соединением</source>
        <translation>The port is taken by another connection</translation>
    </message>
    <message>
        <source>Сервер %1 закрыл соединение на порту %2: с линией уже работает другой клиент, или сервер ещё держит прежний сеанс. Повторите попытку позже.</source>
        <translation>Server %1 closed the connection on port %2: another client is using the line, or the server still keeps an earlier session. Try again later.</translation>
    </message>
    <message>
        <source>Сервер не поддерживает RFC 2217</source>
        <translation>The server does not support RFC 2217</translation>
    </message>
    <message>
        <source>Сервер %1 на порту %2 не даёт задавать скорость линии. Если скорость задана в настройке сервера, выберите порт tcp://%1:%2.</source>
        <translation>Server %1 on port %2 does not let the line speed be set. If the speed is set in the server, choose the port tcp://%1:%2.</translation>
    </message>
    <message>
        <source>Неверный адрес сетевого порта</source>
        <translation>Invalid network port address</translation>
    </message>
    <message>
        <source>Ожидается rfc2217://узел:порт или tcp://узел:порт, например rfc2217://192.168.0.10:4001.</source>
        <translation>Expected rfc2217://host:port or tcp://host:port, for example rfc2217://192.168.0.10:4001.</translation>
    </message>
    <message>
        <source>Связь с сервером %1 (порт %2) потеряна</source>
        <translation>Connection to server %1 (port %2) lost</translation>
    </message>
    <message>
        <source>Соединение с сервером %1</source>
        <translation>Connecting to server %1</translation>
    </message>
</context>
<context>
    <name>ProfileDialog</name>
    <message>
        <source>Сетевой адрес</source>
        <translation>Network address</translation>
    </message>
    <message>
        <source>Яркость</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Информация</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Скорость интерфейса 1</source>
        <translation>Speed of interface 1</translation>
    </message>
    <message>
        <source>Скорость интерфейса 2</source>
        <translation>Speed of interface 2</translation>
    </message>
    <message>
        <source>шкала</source>
        <translation>scale</translation>
    </message>
    <message>
        <source>единица измерения</source>
        <translation>unit</translation>
    </message>
    <message>
        <source>десятичная точка</source>
        <translation>decimal point</translation>
    </message>
    <message>
        <source>Параметр %1: %2</source>
        <translation>Parameter %1: %2</translation>
    </message>
    <message>
        <source>Уставка max, %</source>
        <translation>Setpoint max, %</translation>
    </message>
    <message>
        <source>Уставка min, %</source>
        <translation>Setpoint min, %</translation>
    </message>
</context>
<context>
    <name>ProfileStorage</name>
    <message>
        <source>файл больше %1 байт</source>
        <translation>file larger than %1 bytes</translation>
    </message>
    <message>
        <source>файл не найден или недоступен</source>
        <translation>file not found or not accessible</translation>
    </message>
</context>
<context>
    <name>ProgramInfo</name>
    <message>
        <source>Лицензия GPL-3.0-or-later: GNU GPL версии 3 или более поздней &lt;https://www.gnu.org/licenses/gpl-3.0.html&gt;.
Это свободная программа: её можно изменять и распространять.
Гарантий нет в той мере, в какой это допускает закон.</source>
        <translation>License GPL-3.0-or-later: GNU GPL version 3 or later &lt;https://www.gnu.org/licenses/gpl-3.0.html&gt;.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.</translation>
    </message>
</context>
<context>
    <name>ReadingsPage</name>
    <message>
        <source>Чтение показаний</source>
        <translation>Read values</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Частота обновления</source>
        <translation>Update interval</translation>
    </message>
    <message>
        <source>Пар.1</source>
        <translation>Par.1</translation>
    </message>
    <message>
        <source>Пар.2</source>
        <translation>Par.2</translation>
    </message>
    <message>
        <source>Пар.3</source>
        <translation>Par.3</translation>
    </message>
    <message>
        <source>перегрузка</source>
        <translation>overrange</translation>
    </message>
    <message>
        <source>мс</source>
        <translation>ms</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Оповещение</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>Доступно обновление!</source>
        <translation>An update is available!</translation>
    </message>
    <message>
        <source>Скачать</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Больше не показывать</source>
        <translation>Do not show again</translation>
    </message>
</context>
<context>
    <name>TSettingForm</name>
    <message>
        <source>Настройка</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Порт</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Протокол</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>Изменять тип протокола в настройках программы при изменении в приборе</source>
        <translation>Change the protocol in the program&apos;s settings when it is changed in the device</translation>
    </message>
    <message>
        <source>Ок</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>только на этот сеанс</source>
        <translation>for this run only</translation>
    </message>
    <message>
        <source>Порта нет в списке: он используется до конца сеанса, а в setup.cfg остаётся прежний</source>
        <translation>The port is not in the list: it is used until the program ends, and setup.cfg keeps the previous one</translation>
    </message>
</context>
<context>
    <name>Tz</name>
    <message>
        <source>Сетевой адрес</source>
        <translation>Network address</translation>
    </message>
    <message>
        <source>Определение сетевого адреса и типа протокола подключенного прибора</source>
        <translation>Find the network address and protocol of the connected device</translation>
    </message>
    <message>
        <source>Измененеие типа протокола в устройстве</source>
        <translation>Change the protocol in the device</translation>
    </message>
    <message>
        <source>Скрыть окно смены протокола</source>
        <translation>Hide the protocol change panel</translation>
    </message>
    <message>
        <source>Показания</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>Параметры</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>Настройка</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Помощь</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>UpdateTexts</name>
    <message>
        <source>Проверка обновлений...</source>
        <translation>Checking for updates...</translation>
    </message>
    <message>
        <source>Скачивание </source>
        <translation>Downloading </translation>
    </message>
    <message>
        <source>Загрузка завершена.</source>
        <translation>Download complete.</translation>
    </message>
    <message>
        <source>Не удалось загрузить обновление.</source>
        <translation>Could not download the update.</translation>
    </message>
    <message>
        <source>Обновления не проверяются: неверный ключ подписи (PublicKey).</source>
        <translation>Updates are not checked: invalid signing key (PublicKey).</translation>
    </message>
</context>
<context>
    <name>WindowTexts</name>
    <message>
        <source>&quot;%1&quot; не является целым числом</source>
        <translation>&quot;%1&quot; is not a whole number</translation>
    </message>
    <message>
        <source>&quot;%1&quot; не является числом</source>
        <translation>&quot;%1&quot; is not a number</translation>
    </message>
    <message>
        <source>Не выбран ни один параметр</source>
        <translation>No parameter is selected</translation>
    </message>
    <message>
        <source>Неверно задана единица измерения</source>
        <translation>Invalid unit of measurement</translation>
    </message>
    <message>
        <source>Неверное значение уставки</source>
        <translation>Invalid setpoint value</translation>
    </message>
    <message>
        <source>Неверно задан заводской номер</source>
        <translation>Invalid factory number</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Сменить протокол в приборе на ModBus RTU</source>
        <translation>Switch the device to ModBus RTU</translation>
    </message>
    <message>
        <source>Сменить протокол в приборе на Korsalin</source>
        <translation>Switch the device to Korsalin</translation>
    </message>
    <message>
        <source>%1 %2        Протокол: %3   %4</source>
        <translation>%1 %2        Protocol: %3   %4</translation>
    </message>
    <message>
        <source>Руководство оператора</source>
        <translation>Operator&apos;s manual</translation>
    </message>
    <message>
        <source>Прибор не найден. Искать на всех скоростях?</source>
        <translation>Device not found. Search at every speed?</translation>
    </message>
    <message>
        <source>Порт %1 не найден. Выбрать порт в настройке?</source>
        <translation>Port %1 not found. Choose a port in the settings?</translation>
    </message>
    <message>
        <source>Порт не выбран. Выбрать порт в настройке?</source>
        <translation>No port chosen. Choose a port in the settings?</translation>
    </message>
    <message>
        <source>Сетевой порт…</source>
        <translation>Network port…</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>RFC 2217</source>
        <translation>RFC 2217</translation>
    </message>
    <message>
        <source>TCP</source>
        <translation>TCP</translation>
    </message>
    <message>
        <source>Сервер</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Порт TCP</source>
        <translation>TCP port</translation>
    </message>
    <message>
        <source>Ответ, мс</source>
        <translation>Reply, ms</translation>
    </message>
    <message>
        <source>Сколько ждать ответа прибора. Сервер под нагрузкой добавляет задержку.</source>
        <translation>How long to wait for the device&apos;s reply. A server under load adds delay.</translation>
    </message>
    <message>
        <source>Скорость линии задана в настройке сервера; программа её не меняет.</source>
        <translation>The line speed is set in the server; the tool does not change it.</translation>
    </message>
    <message>
        <source>Показание %1 больше, чем помещается в четыре разряда</source>
        <translation>The reading %1 is more than four digits show</translation>
    </message>
    <message>
        <source>Порт %1 — только на этот сеанс: сохраняется лишь порт из списка</source>
        <translation>Port %1 is for this run only: only a port from the list is kept</translation>
    </message>
    <message>
        <source>Порт %1 не найден. Выберите порт: &quot;%2&quot;, или найдите прибор: &quot;%3&quot;</source>
        <translation>Port %1 not found. Choose a port: &quot;%2&quot;, or find the device: &quot;%3&quot;</translation>
    </message>
    <message>
        <source>Порт не выбран. Выберите порт: &quot;%1&quot;, или найдите прибор: &quot;%2&quot;</source>
        <translation>No port chosen. Choose a port: &quot;%1&quot;, or find the device: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Нет порта</source>
        <translation>No port</translation>
    </message>
    <message>
        <source>Порт обмена: %1
Нажмите, чтобы выбрать другой</source>
        <translation>Port in use: %1
Click to choose another</translation>
    </message>
</context>
</TS>
