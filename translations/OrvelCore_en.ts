<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="tr">
<context>
    <name>App</name>
    <message>
        <source>Orvel davranışı</source>
        <translation>Orvel behavior</translation>
    </message>
    <message>
        <source>Tam ekran uyarı</source>
        <translation>Full-screen alert</translation>
    </message>
    <message>
        <source>Bildirimler</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Notch arayüzü</source>
        <translation>Notch interface</translation>
    </message>
    <message>
        <source>tam ekran uyarı kapalı</source>
        <translation>full-screen alert off</translation>
    </message>
    <message>
        <source>bildirim kapalı</source>
        <translation>notifications off</translation>
    </message>
    <message>
        <source>notch kapalı</source>
        <translation>notch off</translation>
    </message>
    <message>
        <source>her şey açık</source>
        <translation>everything on</translation>
    </message>
    <message>
        <source>Orvel</source>
        <translation>Orvel</translation>
    </message>
</context>
<context>
    <name>DesktopSession</name>
    <message>
        <source>pencere yerleşimi</source>
        <translation>window placement</translation>
    </message>
    <message>
        <source>ekran görüntüsü</source>
        <translation>screenshots</translation>
    </message>
    <message>
        <source>kısayol tuşları</source>
        <translation>hot keys</translation>
    </message>
    <message>
        <source>tuş gönderme</source>
        <translation>keystrokes</translation>
    </message>
    <message>
        <source>uyanık tutma</source>
        <translation>keep-awake</translation>
    </message>
    <message>
        <source>boşta kalma süresi</source>
        <translation>idle time</translation>
    </message>
    <message>
        <source>çalışır</source>
        <translation>works</translation>
    </message>
    <message>
        <source>kapalı: X11 ekranı yok</source>
        <translation>off: no X11 display</translation>
    </message>
    <message>
        <source>X11 pencereleri; Wayland pencereleri KWin üzerinden</source>
        <translation>X11 windows; Wayland windows through KWin</translation>
    </message>
    <message>
        <source>yalnızca X11 pencereleri; bu masaüstü Wayland pencerelerini uygulamalara taşıtmaz</source>
        <translation>X11 windows only; this desktop does not let applications move Wayland windows</translation>
    </message>
    <message>
        <source>masaüstünün ekran görüntüsü portalı üzerinden; alanı onun penceresinde seçersin</source>
        <translation>through the desktop's screenshot portal; you choose the area in its window</translation>
    </message>
    <message>
        <source>KDE'nin kısayol servisi üzerinden, hangi pencere öndeyse</source>
        <translation>through KDE's shortcut service, whichever window is in front</translation>
    </message>
    <message>
        <source>masaüstü portalı üzerinden, hangi pencere öndeyse</source>
        <translation>through the desktop portal, whichever window is in front</translation>
    </message>
    <message>
        <source>yalnızca bir X11 penceresi öndeyken; Ayarlar › Kısayollar bir kısayolu GNOME kısayolu olarak ekleyebilir</source>
        <translation>only while an X11 window is in front; Settings › Shortcuts can add a shortcut as a GNOME shortcut</translation>
    </message>
    <message>
        <source>yalnızca bir X11 penceresi öndeyken</source>
        <translation>only while an X11 window is in front</translation>
    </message>
    <message>
        <source>yalnızca X11 pencerelerine</source>
        <translation>into X11 windows only</translation>
    </message>
    <message>
        <source>GNOME oturum yöneticisi ve logind üzerinden</source>
        <translation>through GNOME's session manager and logind</translation>
    </message>
    <message>
        <source>masaüstünün ekran koruyucu ve oturum servisleri üzerinden</source>
        <translation>through the desktop's screen saver and session services</translation>
    </message>
    <message>
        <source>ekran koruyucu servisi ve logind üzerinden</source>
        <translation>through the screen saver service and logind</translation>
    </message>
    <message>
        <source>yalnızca ekran, GNOME oturum yöneticisi üzerinden; logind yok, sistem yine uykuya geçebilir</source>
        <translation>the screen only, through GNOME's session manager; there is no logind, so the system may still sleep</translation>
    </message>
    <message>
        <source>yalnızca ekran, ekran koruyucu servisi üzerinden; logind yok, sistem yine uykuya geçebilir</source>
        <translation>the screen only, through the screen saver service; there is no logind, so the system may still sleep</translation>
    </message>
    <message>
        <source>yalnızca sistem uykusu, logind üzerinden; GNOME oturum yöneticisi yok, ekran yine kararabilir</source>
        <translation>system sleep only, through logind; there is no GNOME session manager, so the screen may still go dark</translation>
    </message>
    <message>
        <source>yalnızca sistem uykusu, logind üzerinden; ekran koruyucu servisi yok, ekran yine kararabilir</source>
        <translation>system sleep only, through logind; there is no screen saver service, so the screen may still go dark</translation>
    </message>
    <message>
        <source>kapalı: ne GNOME oturum yöneticisi ne de logind var</source>
        <translation>off: there is neither GNOME's session manager nor logind</translation>
    </message>
    <message>
        <source>kapalı: ne ekran koruyucu servisi ne de logind var</source>
        <translation>off: there is neither a screen saver service nor logind</translation>
    </message>
    <message>
        <source>GNOME'un boşta kalma sayacından</source>
        <translation>from GNOME's idle counter</translation>
    </message>
    <message>
        <source>KWin'in Wayland boşta kalma bildirimlerinden</source>
        <translation>from KWin's Wayland idle notifications</translation>
    </message>
    <message>
        <source>masaüstünün Wayland boşta kalma bildirimlerinden</source>
        <translation>from the desktop's Wayland idle notifications</translation>
    </message>
    <message>
        <source>okunamıyor: KWin Wayland oturumunda boşta kalma süresini vermiyor</source>
        <translation>not readable: KWin does not give the idle time in a Wayland session</translation>
    </message>
    <message>
        <source>yalnızca masaüstü ekran koruyucu servisiyle sayıyorsa</source>
        <translation>only where the desktop's screen saver service counts it</translation>
    </message>
</context>
<context>
    <name>CalendarKit</name>
    <message>
        <source>%@ (ve %lld sorun daha)</source>
        <translation>%@ (and %lld more)</translation>
    </message>
    <message>
        <source>Etkinlik kimliği alınamadı</source>
        <translation>Could not get the event’s identifier</translation>
    </message>
    <message>
        <source>Sistem takvimi üzerinden katılım yanıtı gönderilemiyor. Google veya Outlook hesabını Orvel'a doğrudan bağlayarak yanıt verebilirsin.</source>
        <translation>Replies to invitations cannot be sent through the system calendar. Connect your Google or Outlook account to Orvel directly to reply.</translation>
    </message>
    <message>
        <source>(Başlıksız)</source>
        <translation>(Untitled)</translation>
    </message>
</context>
<context>
    <name>EventStore</name>
    <message>
        <source>Okunamıyor: dosyayı okuma izni yok</source>
        <translation>Not readable: no permission to read the file</translation>
    </message>
    <message>
        <source>Okunamıyor: %@</source>
        <translation>Not readable: %@</translation>
    </message>
    <message>
        <source>Takvim dosyası değil: içinde VCALENDAR yok</source>
        <translation>Not a calendar file: it has no VCALENDAR</translation>
    </message>
    <message>
        <source>Hasarlı: dosya yarıda kesilmiş</source>
        <translation>Damaged: the file is cut short</translation>
    </message>
    <message>
        <source>Hasarlı: %lld. satır okunamadı</source>
        <translation>Damaged: line %lld could not be read</translation>
    </message>
    <message>
        <source>Hasarlı: bazı satırları okunamadı</source>
        <translation>Damaged: some of its lines could not be read</translation>
    </message>
    <message>
        <source>Okunmadı: dosya çok büyük (%lld MB)</source>
        <translation>Not read: the file is too large (%lld MB)</translation>
    </message>
    <message>
        <source>Okunamıyor: bağlantının gösterdiği %@ yok</source>
        <translation>Not readable: the link's target %@ is gone</translation>
    </message>
    <message>
        <source>Okuması çok uzun sürüyor; bir kısmı okunmadı</source>
        <translation>Too costly to read; part of it was not read</translation>
    </message>
    <message>
        <source>%@: okuması çok uzun sürüyor; son okunan etkinlikleri gösteriliyor</source>
        <translation>%@: too costly to read; the events of its last read are shown</translation>
    </message>
    <message>
        <source>%@: okuması çok uzun sürüyor; bir kısmı okunmadı</source>
        <translation>%@: too costly to read; part of it was not read</translation>
    </message>
    <message>
        <source>%@: “%@” yinelemesinin okunması çok uzun sürüyor; yinelenmedi</source>
        <translation>%@: the recurrence of “%@” is too costly to read; not repeated</translation>
    </message>
    <message>
        <source>%@: “%@” yinelemesinin takvimi (RSCALE=%@) okunamıyor; yinelenmedi</source>
        <translation>%@: the calendar system of the recurrence of “%@” (RSCALE=%@) cannot be read; not repeated</translation>
    </message>
    <message>
        <source>ve %lld öğe daha</source>
        <translation>and %lld more items</translation>
    </message>
    <message>
        <source>%@ yazılamadı: %@</source>
        <translation>Could not write %@: %@</translation>
    </message>
    <message>
        <source>%@ okunamayan satırlar içeriyor; içeriği kaybolmasın diye değiştirilmedi</source>
        <translation>%@ contains lines that could not be read; left unchanged so that nothing is lost</translation>
    </message>
    <message>
        <source>Takvim klasörü oluşturulamadı: %@</source>
        <translation>Could not create the calendar folder: %@</translation>
    </message>
    <message>
        <source>%@: bilinmeyen saat dilimi “%@”; saatler yerel saat sayıldı</source>
        <translation>%@: unknown time zone “%@”; times taken as local time</translation>
    </message>
    <message>
        <source>%@: takvimin saat dilimi “%@” bilinmiyor; saat dilimi yazılmamış saatler yerel saat sayıldı</source>
        <translation>%@: the calendar's time zone “%@” is unknown; times written without a zone taken as local time</translation>
    </message>
    <message>
        <source>%@: “%@” etkinliğinin başlangıcı (DTSTART) yok; atlandı</source>
        <translation>%@: event “%@” has no start (DTSTART); skipped</translation>
    </message>
    <message>
        <source>%@: “%@” yinelemesi çok fazla tekrar üretiyor; sonrası alınmadı</source>
        <translation>%@: the recurrence of “%@” repeats too often; later occurrences left out</translation>
    </message>
    <message>
        <source>%@: “%@” etkinliğinin değiştirilmiş bir tekrarının RECURRENCE-ID değeri “%@” okunamadı; yalnızca o atlandı</source>
        <translation>%@: a changed occurrence of “%@” has a RECURRENCE-ID “%@” that does not read; only that change was skipped</translation>
    </message>
    <message>
        <source>%@: bir etkinliğin iki sürümü var; sonra yazılan gösteriliyor, “%@” (%@) atlandı</source>
        <translation>%@: two versions of one event; the later is shown, “%@” (%@) was left out</translation>
    </message>
    <message>
        <source>%@: “%@” yinelemesi hiçbir tarihe denk gelmiyor; yinelenmedi</source>
        <translation>%@: the recurrence of “%@” never falls on a date; not repeated</translation>
    </message>
    <message>
        <source>%@: dosya çok büyük (%lld MB); okunmadı</source>
        <translation>%@: file too large (%lld MB); not read</translation>
    </message>
    <message>
        <source>%@: dosya açılamadı</source>
        <translation>%@: could not open the file</translation>
    </message>
    <message>
        <source>%@: klasör okunamadı</source>
        <translation>%@: could not read the folder</translation>
    </message>
    <message>
        <source>%@: bu aralıkta çok fazla etkinlik var; sonrası alınmadı</source>
        <translation>%@: too many events in this period; the rest left out</translation>
    </message>
    <message>
        <source>%@: iCalendar takvimi olarak okunamadı</source>
        <translation>%@: could not be read as an iCalendar calendar</translation>
    </message>
    <message>
        <source>Tüm gün etkinlikleri yalnız tam günlerle kaydırılabilir</source>
        <translation>All-day events can only be moved by whole days</translation>
    </message>
    <message>
        <source>Etkinliğin başlangıcı yok</source>
        <translation>The event has no start</translation>
    </message>
</context>
<context>
    <name>MeetingLinks</name>
    <message>
        <source>Bağlantı</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Toplantıya katıl</source>
        <translation>Join meeting</translation>
    </message>
    <message>
        <source>Zoom'a katıl</source>
        <translation>Join Zoom</translation>
    </message>
    <message>
        <source>Meet'e katıl</source>
        <translation>Join Meet</translation>
    </message>
    <message>
        <source>Teams'e katıl</source>
        <translation>Join Teams</translation>
    </message>
    <message>
        <source>Webex'e katıl</source>
        <translation>Join Webex</translation>
    </message>
    <message>
        <source>Whereby'a katıl</source>
        <translation>Join Whereby</translation>
    </message>
    <message>
        <source>Jitsi'ye katıl</source>
        <translation>Join Jitsi</translation>
    </message>
    <message>
        <source>FaceTime'a katıl</source>
        <translation>Join FaceTime</translation>
    </message>
    <message>
        <source>Gather'a katıl</source>
        <translation>Join Gather</translation>
    </message>
    <message>
        <source>Chime'a katıl</source>
        <translation>Join Chime</translation>
    </message>
    <message>
        <source>Discord'a katıl</source>
        <translation>Join Discord</translation>
    </message>
    <message>
        <source>Skype'a katıl</source>
        <translation>Join Skype</translation>
    </message>
    <message>
        <source>GoTo'ya katıl</source>
        <translation>Join GoTo</translation>
    </message>
    <message>
        <source>BlueJeans'e katıl</source>
        <translation>Join BlueJeans</translation>
    </message>
    <message>
        <source>RingCentral'a katıl</source>
        <translation>Join RingCentral</translation>
    </message>
    <message>
        <source>Around'a katıl</source>
        <translation>Join Around</translation>
    </message>
    <message>
        <source>Livestorm'a katıl</source>
        <translation>Join Livestorm</translation>
    </message>
    <message>
        <source>Tuple'a katıl</source>
        <translation>Join Tuple</translation>
    </message>
    <message>
        <source>Uygulama</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Sistem</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Ayrıl</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>Sekmeye git</source>
        <translation>Go to tab</translation>
    </message>
    <message>
        <source>Bu bağlantı açılamıyor</source>
        <translation>This link can't be opened</translation>
    </message>
    <message>
        <source>Toplantının uygulaması yüklü değil</source>
        <translation>The meeting's app isn't installed</translation>
    </message>
    <message>
        <source>Toplantı bağlantısı açılamadı</source>
        <translation>The meeting link couldn't be opened</translation>
    </message>
</context>
<context>
    <name>NotificationsKit</name>
    <message>
        <source>Aç</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Katıl</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>5 dk ertele</source>
        <translation>Snooze 5 min</translation>
    </message>
    <message>
        <source>Kapat</source>
        <translation>Dismiss</translation>
    </message>
</context>
<context>
    <name>OrvelCore</name>
    <message>
        <source>%@ kabul etti</source>
        <translation>%@ accepted</translation>
    </message>
    <message>
        <source>%@ ve %lld kişi kabul etti</source>
        <translation>%@ and %lld more accepted</translation>
    </message>
    <message>
        <source>%lld yanıt yok</source>
        <translation>%lld awaiting reply</translation>
    </message>
    <message>
        <source>yanıt yok</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>kabul etti</source>
        <translation>accepted</translation>
    </message>
    <message>
        <source>gelmiyor</source>
        <translation>declined</translation>
    </message>
    <message>
        <source>belki</source>
        <translation>maybe</translation>
    </message>
    <message>
        <source>%lld sn</source>
        <translation>%lld s</translation>
    </message>
    <message>
        <source>%lld dk</source>
        <translation>%lld min</translation>
    </message>
    <message>
        <source>%lld sa</source>
        <translation>%lld h</translation>
    </message>
    <message>
        <source>%lld gün</source>
        <translation>%lld d</translation>
    </message>
    <message>
        <source>gün seçilmedi</source>
        <translation>no days chosen</translation>
    </message>
    <message>
        <source>her gün</source>
        <translation>every day</translation>
    </message>
    <message>
        <source>harici ekran bağlı</source>
        <translation>external display connected</translation>
    </message>
    <message>
        <source>ekran yansıtılıyor</source>
        <translation>display mirroring on</translation>
    </message>
    <message>
        <source>güç adaptörü bağlı</source>
        <translation>power adapter connected</translation>
    </message>
    <message>
        <source>pil en az %%%lld</source>
        <translation>battery at least %lld%%</translation>
    </message>
    <message>
        <source>pil en fazla %%%lld</source>
        <translation>battery at most %lld%%</translation>
    </message>
    <message>
        <source>işlemci en az %%%lld</source>
        <translation>CPU at least %lld%%</translation>
    </message>
    <message>
        <source>son %@ içinde kullanıldı</source>
        <translation>used in the last %@</translation>
    </message>
    <message>
        <source>“%@” ağına bağlı</source>
        <translation>connected to network “%@”</translation>
    </message>
    <message>
        <source>ses çalıyor</source>
        <translation>audio playing</translation>
    </message>
    <message>
        <source>“%@” birimi bağlı</source>
        <translation>volume “%@” mounted</translation>
    </message>
    <message>
        <source>“%@” Bluetooth ile bağlı</source>
        <translation>“%@” connected via Bluetooth</translation>
    </message>
    <message>
        <source>%@ çalışıyor</source>
        <translation>%@ running</translation>
    </message>
    <message>
        <source>%@ önde</source>
        <translation>%@ in front</translation>
    </message>
    <message>
        <source>“%@” süreci çalışıyor</source>
        <translation>process “%@” running</translation>
    </message>
    <message>
        <source>ekran kilitli</source>
        <translation>screen locked</translation>
    </message>
    <message>
        <source>%@ %@–%@</source>
        <translation>%@ %@–%@</translation>
    </message>
    <message>
        <source>koşul yok — hiçbir zaman çalışmaz</source>
        <translation>no conditions — never runs</translation>
    </message>
    <message>
        <source> veya </source>
        <translation> or </translation>
    </message>
    <message>
        <source> ve </source>
        <translation> and </translation>
    </message>
    <message>
        <source>Bugün</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Yarın</source>
        <translation>Tomorrow</translation>
    </message>
    <message>
        <source>Dün</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>Sistem dili</source>
        <translation>System language</translation>
    </message>
    <message>
        <source>%@ kaldı</source>
        <translation>%@ left</translation>
    </message>
    <message>
        <source>İşlemci</source>
        <translation>CPU</translation>
    </message>
    <message>
        <source>Bellek</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>Disk</source>
        <translation>Disk</translation>
    </message>
    <message>
        <source>Pil</source>
        <translation>Battery</translation>
    </message>
    <message>
        <source>Uygulamalar</source>
        <translation>Apps</translation>
    </message>
    <message>
        <source>Ağ</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>Ekran paylaşımı veya kamera kullanımda</source>
        <translation>Screen sharing or camera in use</translation>
    </message>
    <message>
        <source>Odaklanma modu etkin</source>
        <translation>Focus mode on</translation>
    </message>
    <message>
        <source>Ekran kilitli</source>
        <translation>Screen locked</translation>
    </message>
    <message>
        <source>Bu toplantıya zaten katıldın</source>
        <translation>You already joined this meeting</translation>
    </message>
    <message>
        <source>Tam ekran bir uygulama önde</source>
        <translation>A full-screen app is in front</translation>
    </message>
    <message>
        <source>%lld sa %lld dk</source>
        <translation>%lld h %lld min</translation>
    </message>
    <message>
        <source>Süre</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Bitiş saati</source>
        <translation>End time</translation>
    </message>
    <message>
        <source>Pomodoro</source>
        <translation>Pomodoro</translation>
    </message>
    <message>
        <source>Uzun süreler için ok tuşları 15 dakika atlar.</source>
        <translation>For long durations, the arrow keys step by 15 minutes.</translation>
    </message>
    <message>
        <source>Saat gelince biter — uyku ve saat dilimi değişse bile.</source>
        <translation>Ends at the set time — even across sleep or a time zone change.</translation>
    </message>
    <message>
        <source>Tur bitince mola kendiliğinden başlar.</source>
        <translation>The break starts on its own when a round ends.</translation>
    </message>
    <message>
        <source>%lld tur · %@</source>
        <translation>%lld rounds · %@</translation>
    </message>
    <message>
        <source>Ayar dosyası tanınmayan %lld modül için ayar içeriyor (ilki: “%@”)</source>
        <translation>The settings file holds settings for %lld unknown modules (the first: “%@”)</translation>
    </message>
    <message>
        <source>Ayarlar kaydedilemedi; önceki ayarlar geçerli</source>
        <translation>The settings could not be saved; the previous settings stay in effect</translation>
    </message>
</context>
<context>
    <name>OrvelUI</name>
    <message>
        <source>Takvim bulunamadı</source>
        <translation>No calendars found</translation>
    </message>
    <message>
        <source>Bir takvim okunamadı: %@</source>
        <translation>A calendar could not be read: %@</translation>
    </message>
    <message>
        <source>Bir takvimde sorun var: %@</source>
        <translation>A calendar has a problem: %@</translation>
    </message>
    <message>
        <source>Takvimler okunamadı</source>
        <translation>The calendars could not be read</translation>
    </message>
    <message>
        <source>Toplantıya katılınamadı</source>
        <translation>Couldn't join the meeting</translation>
    </message>
    <message>
        <source>%@, %lld dakika içinde başlıyor (%@)</source>
        <translation>%@ starts in %lld min (%@)</translation>
    </message>
    <message>
        <source>Toplantı</source>
        <translation>Meeting</translation>
    </message>
    <message>
        <source>Toplantın yaklaşıyor</source>
        <translation>Your meeting is coming up</translation>
    </message>
    <message>
        <source>Örnek Toplantı</source>
        <translation>Sample Meeting</translation>
    </message>
    <message>
        <source>Gündem:
- Sprint durumu
https://meet.google.com/orv-elde-bug
- Riskler</source>
        <translation>Agenda:
- Sprint status
https://meet.google.com/orv-elde-bug
- Risks</translation>
    </message>
    <message>
        <source>Bu takvim kaynağı yazmayı desteklemiyor.</source>
        <translation>This calendar source does not support writing.</translation>
    </message>
    <message>
        <source>Derin çalışma</source>
        <translation>Deep work</translation>
    </message>
    <message>
        <source>Katıl</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>devam ediyor</source>
        <translation>in progress</translation>
    </message>
    <message>
        <source>saat %@</source>
        <translation>at %@</translation>
    </message>
    <message>
        <source>%lld katılma seçeneği</source>
        <translation>%lld ways to join</translation>
    </message>
    <message>
        <source>Şu an</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>Sıradaki</source>
        <translation>Up next</translation>
    </message>
    <message>
        <source>bitişine</source>
        <translation>until end</translation>
    </message>
    <message>
        <source>başlamasına</source>
        <translation>until start</translation>
    </message>
    <message>
        <source>Takvim erişimi verilmedi</source>
        <translation>No calendar access</translation>
    </message>
    <message>
        <source>Takvim geçici olarak erişilemiyor</source>
        <translation>Calendar temporarily unavailable</translation>
    </message>
    <message>
        <source>Takvim henüz okunmadı</source>
        <translation>Calendar not read yet</translation>
    </message>
    <message>
        <source>Güncel</source>
        <translation>Up to date</translation>
    </message>
    <message>
        <source>%@ önce</source>
        <translation>%@ ago</translation>
    </message>
    <message>
        <source>%lld toplantı aynı anda başlıyor</source>
        <translation>%lld meetings start at the same time</translation>
    </message>
    <message>
        <source>Yaklaşan toplantı yok</source>
        <translation>No upcoming meetings</translation>
    </message>
    <message>
        <source>Ayarlar…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>Zorla Sil…</source>
        <translation>Force Delete…</translation>
    </message>
    <message>
        <source>Çıkış</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Orvel, yaklaşan toplantı yok</source>
        <translation>Orvel, no upcoming meetings</translation>
    </message>
    <message>
        <source>Orvel, %@</source>
        <translation>Orvel, %@</translation>
    </message>
</context>
<context>
    <name>OverlayKit</name>
    <message>
        <source>Şimdi başlıyor</source>
        <translation>Starting now</translation>
    </message>
    <message>
        <source>Başlamasına</source>
        <translation>Starts in</translation>
    </message>
    <message>
        <source>Başladı</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>%lld katılımcı</source>
        <translation>%lld invited</translation>
    </message>
    <message>
        <source>+%lld kişi daha</source>
        <translation>+%lld more</translation>
    </message>
    <message>
        <source>düzenleyen</source>
        <translation>organizer</translation>
    </message>
    <message>
        <source>Hazır</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Mikrofon açık</source>
        <translation>Microphone on</translation>
    </message>
    <message>
        <source>Mikrofon kapalı</source>
        <translation>Microphone off</translation>
    </message>
    <message>
        <source>Mikrofon durumu bilinmiyor</source>
        <translation>Microphone state unknown</translation>
    </message>
    <message>
        <source>Ses açık</source>
        <translation>Sound on</translation>
    </message>
    <message>
        <source>Ses kısık</source>
        <translation>Sound muted</translation>
    </message>
    <message>
        <source>Ses durumu bilinmiyor</source>
        <translation>Sound state unknown</translation>
    </message>
    <message>
        <source>Mikrofon okunuyor…</source>
        <translation>Reading microphone…</translation>
    </message>
    <message>
        <source>Ses okunuyor…</source>
        <translation>Reading sound…</translation>
    </message>
    <message>
        <source>Kamera açık</source>
        <translation>Camera on</translation>
    </message>
    <message>
        <source>Kamera kapalı</source>
        <translation>Camera off</translation>
    </message>
    <message>
        <source>2 dk ertele</source>
        <translation>Snooze 2 min</translation>
    </message>
    <message>
        <source>5 dk ertele</source>
        <translation>Snooze 5 min</translation>
    </message>
    <message>
        <source>Bugün bu toplantıyı atla</source>
        <translation>Skip this meeting today</translation>
    </message>
    <message>
        <source>Sırada</source>
        <translation>Up next</translation>
    </message>
    <message>
        <source>Odak çalınmadı — yazmaya devam edebilirsin.</source>
        <translation>Your focus was not taken — you can keep typing.</translation>
    </message>
</context>
<context>
    <name>Shortcuts</name>
    <message>
        <source>Sıradaki toplantıya katıl</source>
        <translation>Join next meeting</translation>
    </message>
    <message>
        <source>Paneli aç/kapat</source>
        <translation>Show/hide panel</translation>
    </message>
    <message>
        <source>Notch'u aç/kapat</source>
        <translation>Show/hide notch</translation>
    </message>
    <message>
        <source>Uyarıyı ertele</source>
        <translation>Snooze alert</translation>
    </message>
    <message>
        <source>Uyarıyı kapat</source>
        <translation>Dismiss alert</translation>
    </message>
    <message>
        <source>Uyanık tutmayı aç/kapat</source>
        <translation>Turn keep-awake on/off</translation>
    </message>
    <message>
        <source>Pencere: sol yarı</source>
        <translation>Window: left half</translation>
    </message>
    <message>
        <source>Pencere: sağ yarı</source>
        <translation>Window: right half</translation>
    </message>
    <message>
        <source>Pencere: üst yarı</source>
        <translation>Window: top half</translation>
    </message>
    <message>
        <source>Pencere: alt yarı</source>
        <translation>Window: bottom half</translation>
    </message>
    <message>
        <source>Pencere: tam ekran</source>
        <translation>Window: full screen</translation>
    </message>
    <message>
        <source>Pencere: ortala</source>
        <translation>Window: center</translation>
    </message>
</context>
<context>
    <name>NotchKit</name>
    <message>
        <source>Toplantı</source>
        <translation>Meeting</translation>
    </message>
    <message>
        <source>Bugün</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Araçlar</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Aç: tıkla</source>
        <translation>Open: click</translation>
    </message>
</context>
<context>
    <name>EventStore</name>
    <message>
        <source>Masaüstü takvim hizmeti zamanında yanıt vermedi</source>
        <translation>The desktop calendar service did not answer in time</translation>
    </message>
    <message>
        <source>%@ açılamadı: %@</source>
        <translation>Could not open %@: %@</translation>
    </message>
    <message>
        <source>%@ okunamadı: %@</source>
        <translation>Could not read %@: %@</translation>
    </message>
    <message>
        <source>Masaüstü takvimi davetlere yanıt gönderemiyor</source>
        <translation>The desktop calendar cannot send replies to invitations</translation>
    </message>
</context>
<context>
    <name>SettingsUI</name>
    <message>
        <source>ve %lld sorun daha</source>
        <translation>and %lld more problems</translation>
    </message>
    <message>
        <source>Dikte</source>
        <translation>Dictation</translation>
    </message>
    <message>
        <source>Bu bilgisayardaki konuşma tanıma yalnızca İngilizce (ABD) biliyor. Türkçe arayüzde dikte etmek için İngilizceyi seç.</source>
        <translation>Speech recognition on this computer knows only English (US). To dictate with the Turkish interface, choose English.</translation>
    </message>
    <message>
        <source>Dikte dili</source>
        <translation>Dictation language</translation>
    </message>
    <message>
        <source>Orvel takvimleri masaüstünün çevrimiçi hesaplarından ve takvim uygulamalarından (GNOME Takvim, Evolution) okur. Takvim dosyalarını (.ics) şu klasöre de koyabilirsin: %@</source>
        <translation>Orvel reads calendars from your desktop’s online accounts and calendar applications (GNOME Calendar, Evolution). You can also put calendar files (.ics) in this folder: %@</translation>
    </message>
    <message>
        <source>Parolalar ve Anahtarlar</source>
        <translation>Passwords and Keys</translation>
    </message>
    <message>
        <source>Bildirim</source>
        <translation>Notification</translation>
    </message>
    <message>
        <source>Bildirimler birkaç saniyede kaybolabilir. Kalıcı kalmasını istiyorsan masaüstünün bildirim ayarlarından Orvel'un bildirimlerini kalıcı yap.</source>
        <translation>Notifications may disappear after a few seconds. To keep them on screen, make Orvel’s notifications persistent in your desktop’s notification settings.</translation>
    </message>
    <message>
        <source>Toplantıdan önce bildir</source>
        <translation>Notify before a meeting</translation>
    </message>
    <message>
        <source>Kapalı</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>2 dk önce</source>
        <translation>2 min before</translation>
    </message>
    <message>
        <source>5 dk önce</source>
        <translation>5 min before</translation>
    </message>
    <message>
        <source>10 dk önce</source>
        <translation>10 min before</translation>
    </message>
    <message>
        <source>15 dk önce</source>
        <translation>15 min before</translation>
    </message>
    <message>
        <source>Tam ekran uyarı</source>
        <translation>Full-screen alert</translation>
    </message>
    <message>
        <source>Uyarı odağı asla çalmaz: yazmaya devam edebilir, Esc ile kapatabilirsin.</source>
        <translation>The alert never steals focus: you can keep typing and close it with Esc.</translation>
    </message>
    <message>
        <source>Tam ekran uyarı göster</source>
        <translation>Show the full-screen alert</translation>
    </message>
    <message>
        <source>Ne kadar önce çıksın</source>
        <translation>How early it appears</translation>
    </message>
    <message>
        <source>15 sn</source>
        <translation>15 s</translation>
    </message>
    <message>
        <source>30 sn</source>
        <translation>30 s</translation>
    </message>
    <message>
        <source>1 dk</source>
        <translation>1 min</translation>
    </message>
    <message>
        <source>2 dk</source>
        <translation>2 min</translation>
    </message>
    <message>
        <source>5 dk</source>
        <translation>5 min</translation>
    </message>
    <message>
        <source>Arka plan koyuluğu</source>
        <translation>Background darkness</translation>
    </message>
    <message>
        <source>Yalnızca arka plana uygulanır; düğmeler her zaman okunur kalır.</source>
        <translation>Applies to the background only; the buttons always stay readable.</translation>
    </message>
    <message>
        <source>Yanlış tıklama koruması</source>
        <translation>Accidental click guard</translation>
    </message>
    <message>
        <source>Düğmeler bu süre boyunca pasif kalır ve süre görünür bir dolguyla gösterilir.</source>
        <translation>The buttons stay inactive for this long, shown by a visible fill.</translation>
    </message>
    <message>
        <source>0,5 sn</source>
        <translation>0.5 s</translation>
    </message>
    <message>
        <source>1,2 sn</source>
        <translation>1.2 s</translation>
    </message>
    <message>
        <source>2 sn</source>
        <translation>2 s</translation>
    </message>
    <message>
        <source>Yalnızca ana ekranda göster</source>
        <translation>Show on the main screen only</translation>
    </message>
    <message>
        <source>Katılmazsan tekrar uyar</source>
        <translation>Alert again if you don’t join</translation>
    </message>
    <message>
        <source>Toplantı başladıktan sonra bir kez daha uyarılırsın. Katıldıysan veya uyarıyı kapattıysan tekrarlanmaz.</source>
        <translation>You are alerted once more after the meeting starts. Not repeated if you joined or dismissed the alert.</translation>
    </message>
    <message>
        <source>1 dk sonra</source>
        <translation>1 min after</translation>
    </message>
    <message>
        <source>2 dk sonra</source>
        <translation>2 min after</translation>
    </message>
    <message>
        <source>5 dk sonra</source>
        <translation>5 min after</translation>
    </message>
    <message>
        <source>Ne zaman susulsun</source>
        <translation>When to stay silent</translation>
    </message>
    <message>
        <source>Bu anahtarlar birbirinden bağımsızdır. Ekran paylaşımı koruması, odaklanma modu ayarından etkilenmez.</source>
        <translation>These switches are independent of each other. The screen-sharing guard is not affected by the do-not-disturb setting.</translation>
    </message>
    <message>
        <source>Ekran paylaşırken veya kameradayken</source>
        <translation>While sharing the screen or on camera</translation>
    </message>
    <message>
        <source>Kamera kullanımından anlaşılır; ek bir izin istemez.</source>
        <translation>Detected from camera use; needs no extra permission.</translation>
    </message>
    <message>
        <source>Odaklanma modu açıkken</source>
        <translation>While do-not-disturb is on</translation>
    </message>
    <message>
        <source>Ekran kilitliyken</source>
        <translation>While the screen is locked</translation>
    </message>
    <message>
        <source>Tam ekran bir uygulama öndeyken</source>
        <translation>While a full-screen app is in front</translation>
    </message>
    <message>
        <source>Zaten katıldığım toplantı için</source>
        <translation>For a meeting I already joined</translation>
    </message>
    <message>
        <source>Bu süre içinde katıldığın bir toplantı için tekrar uyarılmazsın.</source>
        <translation>You are not alerted again for a meeting you joined within this time.</translation>
    </message>
    <message>
        <source>15 dk</source>
        <translation>15 min</translation>
    </message>
    <message>
        <source>30 dk</source>
        <translation>30 min</translation>
    </message>
    <message>
        <source>Yaklaşma eşiği</source>
        <translation>Imminence threshold</translation>
    </message>
    <message>
        <source>Bu süreden az kalınca vurgula</source>
        <translation>Highlight when less than this remains</translation>
    </message>
    <message>
        <source>Tepsi öğesi ve notch bu eşikten sonra dikkat çekici hale gelir.</source>
        <translation>The tray item and the notch become prominent past this threshold.</translation>
    </message>
    <message>
        <source>10 dk</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>Takvim erişimi gerekiyor</source>
        <translation>Calendar access needed</translation>
    </message>
    <message>
        <source>Orvel takvim klasörünü okuyamıyor; klasörü kullanıcın için okunabilir yap.</source>
        <translation>Orvel cannot read its calendars folder; make the folder readable for your user.</translation>
    </message>
    <message>
        <source>Orvel toplantılarını gösterebilmek için takvimini okumalı.</source>
        <translation>Orvel needs to read your calendar to show your meetings.</translation>
    </message>
    <message>
        <source>Ayarları aç</source>
        <translation>Open Settings</translation>
    </message>
    <message>
        <source>İzin ver</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>Bu sistemde takvim izni için bir ayar sayfası yok: Orvel takvim klasörünü okuyabilmeli.</source>
        <translation>This system has no settings page for calendar access: Orvel must be able to read its calendars folder.</translation>
    </message>
    <message>
        <source>Takvimler</source>
        <translation>Calendars</translation>
    </message>
    <message>
        <source>Hiçbiri seçilmemişse tüm takvimler okunur.</source>
        <translation>If none is selected, all calendars are read.</translation>
    </message>
    <message>
        <source>Takvim bulunamadı</source>
        <translation>No calendars found</translation>
    </message>
    <message>
        <source>Neleri yok say</source>
        <translation>What to ignore</translation>
    </message>
    <message>
        <source>Odak blokları gibi katılımcısız etkinlikler listeyi gereksiz doldurabilir.</source>
        <translation>Events without attendees, such as focus blocks, can clutter the list.</translation>
    </message>
    <message>
        <source>Tüm gün süren etkinlikler</source>
        <translation>All-day events</translation>
    </message>
    <message>
        <source>Reddettiğim etkinlikler</source>
        <translation>Events I declined</translation>
    </message>
    <message>
        <source>Katılımcısı olmayan etkinlikler</source>
        <translation>Events without attendees</translation>
    </message>
    <message>
        <source>Şundan kısa etkinlikler</source>
        <translation>Events shorter than</translation>
    </message>
    <message>
        <source>Sınır yok</source>
        <translation>No limit</translation>
    </message>
    <message>
        <source>Liste</source>
        <translation>List</translation>
    </message>
    <message>
        <source>Kaç toplantı gösterilsin</source>
        <translation>Meetings to show</translation>
    </message>
    <message>
        <source>Kaç gün ileriye bakılsın</source>
        <translation>Days to look ahead</translation>
    </message>
    <message>
        <source>%lld gün</source>
        <translation>%lld days</translation>
    </message>
    <message>
        <source>Sistem tepsisi</source>
        <translation>Tray</translation>
    </message>
    <message>
        <source>Sistem tepsisinde göster</source>
        <translation>Show in the tray</translation>
    </message>
    <message>
        <source>Toplantı başlığını göster</source>
        <translation>Show the meeting title</translation>
    </message>
    <message>
        <source>Geri sayımı göster</source>
        <translation>Show the countdown</translation>
    </message>
    <message>
        <source>Başlık uzunluğu</source>
        <translation>Title length</translation>
    </message>
    <message>
        <source>Panel dolduğunda ikonun kaybolmaması için başlık kısaltılır.</source>
        <translation>The title is shortened so that the icon does not disappear when the panel is full.</translation>
    </message>
    <message>
        <source>Son dakikada saniye göster</source>
        <translation>Show seconds at the end</translation>
    </message>
    <message>
        <source>Kapalıyken geri sayım yalnızca dakikada bir güncellenir; pil tüketimi daha düşüktür.</source>
        <translation>When off, the countdown updates only once a minute, which uses less battery.</translation>
    </message>
    <message>
        <source>Son 30 sn</source>
        <translation>Last 30 s</translation>
    </message>
    <message>
        <source>Son 1 dk</source>
        <translation>Last 1 min</translation>
    </message>
    <message>
        <source>Son 5 dk</source>
        <translation>Last 5 min</translation>
    </message>
    <message>
        <source>Dil</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Dil değişikliği Orvel yeniden başlatıldığında geçerli olur.</source>
        <translation>A language change takes effect when Orvel restarts.</translation>
    </message>
    <message>
        <source>Arayüz dili</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>Başlangıç</source>
        <translation>Start-up</translation>
    </message>
    <message>
        <source>Oturum açıldığında başlat</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>Katılma</source>
        <translation>Joining</translation>
    </message>
    <message>
        <source>Native uygulama kurulu değilse tarayıcıya düşülür; hiçbir durumda elin boş kalmaz.</source>
        <translation>If the native app is not installed, the browser is used; you are never left empty-handed.</translation>
    </message>
    <message>
        <source>Mümkünse uygulamada aç</source>
        <translation>Open in the app when possible</translation>
    </message>
    <message>
        <source>Dil için yeniden başlatılsın mı?</source>
        <translation>Restart for the language?</translation>
    </message>
    <message>
        <source>Yeni dil ancak yeni bir açılışta yüklenir. Sonra dersen tercih kaydedilir ve Orvel'u bir dahaki açışında geçerli olur.</source>
        <translation>The new language is loaded only at a new start. If you choose Later, the choice is saved and applies the next time you open Orvel.</translation>
    </message>
    <message>
        <source>Yeniden başlat</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Sonra</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Toplantıları kaydetmez</source>
        <translation>Never records meetings</translation>
    </message>
    <message>
        <source>Toplantılara bot olarak katılmaz</source>
        <translation>Never joins meetings as a bot</translation>
    </message>
    <message>
        <source>Kimseye mail atmaz</source>
        <translation>Never emails anyone</translation>
    </message>
    <message>
        <source>Takvimin bu bilgisayardan çıkmaz</source>
        <translation>Your calendar never leaves this computer</translation>
    </message>
    <message>
        <source>Takvim erişimi</source>
        <translation>Calendar access</translation>
    </message>
    <message>
        <source>Orvel sıradaki toplantını gösterebilmek için takvimini okur. Veriler yalnızca bu bilgisayarda işlenir, hiçbir yere gönderilmez.</source>
        <translation>Orvel reads your calendar to show your next meeting. The data is processed only on this computer and sent nowhere.</translation>
    </message>
    <message>
        <source>Takvim erişimi verildi</source>
        <translation>Calendar access granted</translation>
    </message>
    <message>
        <source>Takvime eriş</source>
        <translation>Access the calendar</translation>
    </message>
    <message>
        <source>Bildirimler</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Toplantıdan birkaç dakika önce bildirim gönderilir. Bildirimleri kapatsan da tam ekran uyarı çalışmaya devam eder.</source>
        <translation>A notification arrives a few minutes before a meeting. The full-screen alert keeps working even if you turn notifications off.</translation>
    </message>
    <message>
        <source>Bildirimlere izin verildi</source>
        <translation>Notifications allowed</translation>
    </message>
    <message>
        <source>Bildirimlere izin ver</source>
        <translation>Allow notifications</translation>
    </message>
    <message>
        <source>Toplantılarını kaçırmamanı sağlar. Başka hiçbir şey yapmaz.</source>
        <translation>Makes sure you never miss a meeting. Does nothing else.</translation>
    </message>
    <message>
        <source>Nasıl uyarılmak istersin?</source>
        <translation>How would you like to be alerted?</translation>
    </message>
    <message>
        <source>Toplantı zamanı ekranı kaplar. Odağı çalmaz, Esc ile kapanır.</source>
        <translation>Covers the screen at meeting time. Never steals focus; closes with Esc.</translation>
    </message>
    <message>
        <source>Orvel'u her açılışta elle başlatmana gerek kalmaz.</source>
        <translation>No need to start Orvel by hand every time.</translation>
    </message>
    <message>
        <source>Bu masaüstünde tepsi simgesi görünmüyor: geri sayım ekranın üstündeki notch'ta. Tepsi simgesi için GNOME'un AppIndicator uzantısını kur (gnome-shell-extension-appindicator paketi).</source>
        <translation>This desktop shows no tray icon: the countdown is in the notch at the top of the screen. For the tray icon, install GNOME's AppIndicator extension (the gnome-shell-extension-appindicator package).</translation>
    </message>
    <message>
        <source>Bunların hepsini Ayarlar'dan sonradan değiştirebilirsin.</source>
        <translation>You can change all of this later in Settings.</translation>
    </message>
    <message>
        <source>Geri</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Bitir</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Devam</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Genel</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Uyarılar</source>
        <translation>Alerts</translation>
    </message>
    <message>
        <source>Ayarlar</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>ClipboardKit</name>
    <message>
        <source>Görsel</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Sıradaki öğe doğrudan yapıştırılır.</source>
        <translation>The next item is pasted directly.</translation>
    </message>
    <message>
        <source>Sıralı yapıştırma tuşlara basabilmek için X11 oturumu ister. Şimdilik sıradaki öğe panoya alınır; yapıştırmayı sen yaparsın.</source>
        <translation>Sequential pasting needs an X11 session to press the paste keys. For now the next item is put on the clipboard; you paste it yourself.</translation>
    </message>
    <message>
        <source>disk dolu</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>pano geçmişinin klasörü ya da dosyası salt okunur</source>
        <translation>the clipboard history's folder or file is read-only</translation>
    </message>
</context>
<context>
    <name>AwakeKit</name>
    <message>
        <source>30dk</source>
        <translation>30m</translation>
    </message>
    <message>
        <source>1sa</source>
        <translation>1h</translation>
    </message>
    <message>
        <source>2sa</source>
        <translation>2h</translation>
    </message>
    <message>
        <source>Sürekli</source>
        <translation>Always</translation>
    </message>
    <message>
        <source>30 dakika</source>
        <translation>30 minutes</translation>
    </message>
    <message>
        <source>1 saat</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>2 saat</source>
        <translation>2 hours</translation>
    </message>
    <message>
        <source>süresiz</source>
        <translation>indefinitely</translation>
    </message>
</context>
<context>
    <name>OrvelUI</name>
    <message>
        <source>En az bir değiştirici tuş (Ctrl, Alt, Shift, Super) gerekiyor.</source>
        <translation>At least one modifier key (Ctrl, Alt, Shift, Super) is needed.</translation>
    </message>
    <message>
        <source>Bu kısayol başka bir uygulama tarafından kullanılıyor.</source>
        <translation>Another application is using this shortcut.</translation>
    </message>
    <message>
        <source>Bu tuş şu anki klavye düzeninde yok.</source>
        <translation>This key is not on the current keyboard layout.</translation>
    </message>
    <message>
        <source>X sunucusu bu tuş birleşimini kabul etmedi (X hatası %d).</source>
        <translation>The X server refused this key combination (X error %d).</translation>
    </message>
    <message>
        <source>Masaüstünün kısayol servisi yanıt vermedi; bu kısayol çalışmıyor.</source>
        <translation>The desktop's shortcut service did not answer; this shortcut does not work.</translation>
    </message>
    <message>
        <source>Bu oturumda kısayol kaydedilemiyor: X11 ekranı yok ve masaüstü bir kısayol servisi sunmuyor.</source>
        <translation>Shortcuts cannot be registered in this session: there is no X11 display and the desktop offers no shortcut service.</translation>
    </message>
    <message>
        <source>Wayland oturumunda kısayollar KDE Plasma'nın kısayol servisine kaydedilir ve hangi pencere öndeyse çalışır.</source>
        <translation>In a Wayland session, shortcuts are registered with KDE Plasma's shortcut service and work whichever window is in front.</translation>
    </message>
    <message>
        <source>Wayland oturumunda kısayollar masaüstü portalına kaydedilir ve hangi pencere öndeyse çalışır.</source>
        <translation>In a Wayland session, shortcuts are registered with the desktop portal and work whichever window is in front.</translation>
    </message>
    <message>
        <source>Bu Wayland oturumunda kısayollar yalnızca bir X11 penceresi öndeyken çalışır. Her pencerede çalışması için bir kısayolu GNOME'un kendi kısayolu olarak ekleyebilirsin; Orvel GNOME ayarlarına yalnızca sen istediğinde yazar.</source>
        <translation>In this Wayland session, shortcuts work only while an X11 window is in front. To have one work in front of any window, add it as a GNOME shortcut of its own; Orvel writes to GNOME's settings only when you ask.</translation>
    </message>
    <message>
        <source>Bu Wayland oturumunda kısayollar yalnızca bir X11 penceresi öndeyken çalışır.</source>
        <translation>In this Wayland session, shortcuts work only while an X11 window is in front.</translation>
    </message>
    <message>
        <source>Bu oturumda kısayollar çalışmaz: X11 ekranı yok ve masaüstü bir kısayol servisi sunmuyor.</source>
        <translation>Shortcuts do not work in this session: there is no X11 display and the desktop offers no shortcut service.</translation>
    </message>
    <message>
        <source>GNOME kısayolu eklenemedi.</source>
        <translation>Could not add the GNOME shortcut.</translation>
    </message>
    <message>
        <source>GNOME kısayolu eklenemedi: %@</source>
        <translation>Could not add the GNOME shortcut: %@</translation>
    </message>
    <message>
        <source>GNOME kısayollarına eklendi: %@ her pencerede çalışır (GNOME Ayarları › Klavye).</source>
        <translation>Added to GNOME's shortcuts: %@ works in front of any window (GNOME Settings › Keyboard).</translation>
    </message>
</context>
<context>
    <name>DirarIvezuzIri</name>
    <message>
        <source>Sistem Bütünlüğü Koruması</source>
        <translation>System protection</translation>
    </message>
    <message>
        <source>%@ tutuyor</source>
        <translation>Held by %@</translation>
    </message>
    <message>
        <source>%lld süreç tutuyor</source>
        <translation>Held by %lld processes</translation>
    </message>
    <message>
        <source>Kilitli</source>
        <translation>Locked</translation>
    </message>
    <message>
        <source>Bağlı disk imajında</source>
        <translation>On a mounted disk image</translation>
    </message>
    <message>
        <source>Ulaşılamayan ağ diskinde</source>
        <translation>On an unreachable network volume</translation>
    </message>
    <message>
        <source>Yönetici izni gerekiyor</source>
        <translation>Needs administrator rights</translation>
    </message>
    <message>
        <source>%lld girdi</source>
        <translation>%lld entries</translation>
    </message>
    <message>
        <source>Çöp kutusuna at</source>
        <translation>Move to Trash</translation>
    </message>
    <message>
        <source>Zorla sil</source>
        <translation>Force delete</translation>
    </message>
    <message>
        <source>Güvenli sil</source>
        <translation>Secure delete</translation>
    </message>
    <message>
        <source>Sistem Bütünlüğü Koruması altında; araç bunu silmeyi reddediyor.</source>
        <translation>Protected by the system; the tool refuses to delete it.</translation>
    </message>
    <message>
        <source>Engel kaldırılamadı: %@</source>
        <translation>Could not clear the obstacle: %@</translation>
    </message>
    <message>
        <source>İptal edildi.</source>
        <translation>Cancelled.</translation>
    </message>
    <message>
        <source>Önce kapatmasını iste, 5 sn'de kapanmazsa zorla</source>
        <translation>Ask to quit first, force after 5 s</translation>
    </message>
    <message>
        <source>Doğrudan zorla kapat</source>
        <translation>Force quit at once</translation>
    </message>
</context>
<context>
    <name>OrvelUI</name>
    <message>
        <source>%lldsa</source>
        <translation>%lldh</translation>
    </message>
    <message>
        <source>%lldg</source>
        <translation>%lldd</translation>
    </message>
    <message>
        <source>%llddk</source>
        <translation>%lldm</translation>
    </message>
    <message>
        <source>%lldsa %@dk</source>
        <translation>%lldh %@m</translation>
    </message>
    <message>
        <source>%lld toplantı</source>
        <translation>%lld mtg</translation>
    </message>
    <message>
        <source>%%%lld boş</source>
        <translation>%lld%% free</translation>
    </message>
    <message>
        <source>toplantı yok</source>
        <translation>no meetings</translation>
    </message>
    <message>
        <source>gün boş</source>
        <translation>day free</translation>
    </message>
    <message>
        <source>Günün %%%lld'ü geçti</source>
        <translation>%lld%% of the day gone</translation>
    </message>
    <message>
        <source>Gün henüz başlamadı</source>
        <translation>Day not started</translation>
    </message>
    <message>
        <source>Gün bitti</source>
        <translation>Day over</translation>
    </message>
    <message>
        <source>Katılımcılar · %@ kabul</source>
        <translation>Attendees · %@ accepted</translation>
    </message>
    <message>
        <source>5 dk geç kalıyorum</source>
        <translation>Running 5 min late</translation>
    </message>
    <message>
        <source>Hazır</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Mikrofon kapalı</source>
        <translation>Microphone off</translation>
    </message>
    <message>
        <source>Ses</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Ses kısık</source>
        <translation>Sound low</translation>
    </message>
    <message>
        <source>Kamera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Kamera kapalı</source>
        <translation>Camera off</translation>
    </message>
    <message>
        <source>Sıradakiler</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Yaklaşan toplantı yok</source>
        <translation>No upcoming meetings</translation>
    </message>
    <message>
        <source>Seç</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Hangisi izlensin?</source>
        <translation>Which one to follow?</translation>
    </message>
    <message>
        <source>Kilitle</source>
        <translation>Lock in</translation>
    </message>
    <message>
        <source>%@'da %lld toplantı çakışıyor</source>
        <translation>%2$lld meetings clash at %1$@</translation>
    </message>
    <message>
        <source>%@–%@ boş — derin çalışma bloğu</source>
        <translation>%@–%@ free — deep work block</translation>
    </message>
    <message>
        <source>%lld dk aşım</source>
        <translation>%lld min over</translation>
    </message>
    <message>
        <source>Sustur</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>%lld kişi</source>
        <translation>%lld ppl</translation>
    </message>
</context>
<context>
    <name>OrvelUI</name>
    <message>
        <source>Ayarlar</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Kapat</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Araçlar</source>
        <translation>Tools</translation>
    </message>
</context>
<context>
    <name>CalendarProviders</name>
    <message>
        <source>(Başlıksız)</source>
        <translation>(Untitled)</translation>
    </message>
    <message>
        <source>Google: takvim listesi çözümlenemedi</source>
        <translation>Google: the calendar list could not be read</translation>
    </message>
    <message>
        <source>Google: etkinlikler çözümlenemedi</source>
        <translation>Google: the events could not be read</translation>
    </message>
    <message>
        <source>Google: adres kurulamadı</source>
        <translation>Google: the request address could not be formed</translation>
    </message>
</context>
<context>
    <name>SettingsUI</name>
    <message>
        <source>JSON dosyaları</source>
        <translation>JSON files</translation>
    </message>
    <message>
        <source>Dışa aktar…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>İçe aktar…</source>
        <translation>Import…</translation>
    </message>
    <message>
        <source>Tüm ayarlar varsayılana dönecek</source>
        <translation>All settings will return to their defaults</translation>
    </message>
    <message>
        <source>Varsayılana döndür</source>
        <translation>Restore Defaults</translation>
    </message>
    <message>
        <source>Vazgeç</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Sürüm %@</source>
        <translation>Version %@</translation>
    </message>
    <message>
        <source>Kaydetmez. Toplantıya katılmaz. Kimseye mail atmaz.</source>
        <translation>It doesn’t record. It doesn’t join meetings as a bot. It doesn’t email anyone.</translation>
    </message>
    <message>
        <source>Güncellemeleri denetle…</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <source>Dışa aktarılan dosya tüm tercihlerini içerir; başka bir bilgisayara taşıyabilirsin.</source>
        <translation>The exported file holds all your preferences; you can take it to another computer.</translation>
    </message>
    <message>
        <source>Gizlilik</source>
        <translation>Privacy</translation>
    </message>
    <message>
        <source>Orvel takvim verini yalnızca bu bilgisayarda okur. Takvimin, toplantı adların, dosyaların ve pano içeriğin bu bilgisayardan hiç çıkmaz ve hiçbir hesap açman gerekmez.</source>
        <translation>Orvel reads your calendar data only on this computer. Your calendar, meeting names, files and clipboard contents never leave it, and you don’t need to create any account.</translation>
    </message>
    <message>
        <source>Anonim kullanım istatistiği</source>
        <translation>Anonymous usage statistics</translation>
    </message>
    <message>
        <source>Yalnızca hangi özelliğin kullanıldığı sayılır — rastgele bir kurulum kimliğiyle, kim olduğun bilinmeden. Takvim, toplantı adı, dosya ya da pano içeriği asla gönderilmez.</source>
        <translation>Only which features are used is counted — with a random installation ID, without knowing who you are. Calendars, meeting names, files or clipboard contents are never sent.</translation>
    </message>
    <message>
        <source>Kaydedilemedi: %@</source>
        <translation>Could not save: %@</translation>
    </message>
    <message>
        <source>Kaydedildi: %@</source>
        <translation>Saved: %@</translation>
    </message>
    <message>
        <source>Okunamadı: dosya geçerli bir Orvel ayar dosyası değil.</source>
        <translation>Could not read: the file is not a valid Orvel settings file.</translation>
    </message>
    <message>
        <source>Ayarlar içe aktarıldı.</source>
        <translation>Settings imported.</translation>
    </message>
    <message>
        <source>Ayarlar varsayılana döndürüldü.</source>
        <translation>Settings restored to their defaults.</translation>
    </message>
    <message>
        <source>Notch</source>
        <translation>Notch</translation>
    </message>
    <message>
        <source>Notch'u olmayan ekranlarda ekranın üstünde bir hap gösterilir. Bunu kapatabilirsin.</source>
        <translation>On screens without a notch, a pill is shown at the top of the screen. You can turn this off.</translation>
    </message>
    <message>
        <source>Notch arayüzünü kullan</source>
        <translation>Use the notch interface</translation>
    </message>
    <message>
        <source>Notch'suz ekranlarda da göster</source>
        <translation>Also show on screens without a notch</translation>
    </message>
    <message>
        <source>Üzerine gelince tutamağı göster</source>
        <translation>Show the handle on hover</translation>
    </message>
    <message>
        <source>Notch üzerine gelince altında ince bir çubuk belirir. Panel yalnızca tıklayınca açılır.</source>
        <translation>A thin bar appears below the notch when you hover over it. The panel opens only on click.</translation>
    </message>
    <message>
        <source>Modüller</source>
        <translation>Modules</translation>
    </message>
    <message>
        <source>Kapatılan modül hiç çalışmaz ve kaynak tüketmez.</source>
        <translation>A module that is turned off never runs and uses no resources.</translation>
    </message>
    <message>
        <source>Pano</source>
        <translation>Clipboard</translation>
    </message>
    <message>
        <source>Parola yöneticilerinin işaretlediği içerikler zaten hiç okunmaz. Buradaki liste, işaretlemeyen uygulamalar için.</source>
        <translation>Content that password managers mark is never read anyway. This list is for apps that don’t mark it.</translation>
    </message>
    <message>
        <source>Bu masaüstünde liste X11 uygulamalarında ve erişilebilirlik veri yoluna katılan Wayland uygulamalarında (GTK uygulamaları gibi) geçerli. Öteki Wayland uygulamalarındaki bir kopyanın kaynağı bilinmez: yalnızca gizli ya da geçici işaretliyse okunmaz.</source>
        <translation>On this desktop the list holds for X11 apps and for Wayland apps that join the accessibility bus (GTK apps, for one). A copy made in another Wayland app has no known source: it is kept out only when marked secret or temporary.</translation>
    </message>
    <message>
        <source>Bu masaüstünde liste yalnızca X11 uygulamalarında geçerli. Wayland uygulamalarındaki bir kopyanın kaynağı bilinmez: yalnızca gizli ya da geçici işaretliyse okunmaz.</source>
        <translation>On this desktop the list holds only for X11 apps. A copy made in a Wayland app has no known source: it is kept out only when marked secret or temporary.</translation>
    </message>
    <message>
        <source>Arşiv sınırı</source>
        <translation>History limit</translation>
    </message>
    <message>
        <source>Sınıra ulaşınca en eskiler silinir. Pinlenmiş öğeler silinmez.</source>
        <translation>When the limit is reached, the oldest items are deleted. Pinned items are kept.</translation>
    </message>
    <message>
        <source>%@ öndeyken yakalama</source>
        <translation>Capture while %@ is in front</translation>
    </message>
    <message>
        <source>Pencere yerleşimi</source>
        <translation>Window placement</translation>
    </message>
    <message>
        <source>Kenara sürükleme, farenin her hareketini dinlemeyi gerektirir ve pil tüketir. Kısayollar bu maliyeti hiç doğurmaz.</source>
        <translation>Dragging to an edge means listening to every mouse movement and costs battery. Shortcuts have no such cost.</translation>
    </message>
    <message>
        <source>Kenara sürükleyerek yerleştir</source>
        <translation>Place by dragging to an edge</translation>
    </message>
    <message>
        <source>Pencereyi ekranın kenarına sürüklediğinde o yarıya oturur.</source>
        <translation>Dragging a window to a screen edge fits it to that half.</translation>
    </message>
    <message>
        <source>Ayırıcıya tıklayarak solundaki öğeleri gizlersin. Gizli öğeleri bir panelde önizleme bu sürümde yok.</source>
        <translation>Click the separator to hide the items to its left. This version cannot preview hidden items in a panel.</translation>
    </message>
    <message>
        <source>Ayırıcı öğeyi göster</source>
        <translation>Show the separator item</translation>
    </message>
    <message>
        <source>Sistem tepsisine Orvel'un ayırıcısı eklenir.</source>
        <translation>Adds Orvel’s separator to the tray.</translation>
    </message>
    <message>
        <source>İşlemci uzun süre yüksek</source>
        <translation>Processor high for long</translation>
    </message>
    <message>
        <source>Bellek baskısı kritik</source>
        <translation>Memory pressure critical</translation>
    </message>
    <message>
        <source>Disk dolmak üzere</source>
        <translation>Disk almost full</translation>
    </message>
    <message>
        <source>İşlemci %%90'ın üstünde %lld sn kalırsa.</source>
        <translation>If the processor stays above 90%% for %lld s.</translation>
    </message>
    <message>
        <source>Bellek baskısı kritiğe çıkıp %lld sn dayanırsa.</source>
        <translation>If memory pressure turns critical and lasts %lld s.</translation>
    </message>
    <message>
        <source>Boş alan %%5'in altına inip %lld sn dayanırsa.</source>
        <translation>If free space drops below 5%% and stays there %lld s.</translation>
    </message>
    <message>
        <source>Orvel'un kendi öğesi toplantı geri sayımını taşıyor; ölçümler ayrı bir öğede durur. Tıklayınca sistem panosu açılır.</source>
        <translation>Orvel’s own item carries the meeting countdown; the metrics sit in a separate item. Clicking it opens the system dashboard.</translation>
    </message>
    <message>
        <source>Uyarı notch bandında görünür, bildirim gönderilmez. Bir eşik anlık aşıldığında değil, bir süre dayandığında uyarılırsın; tetiklendikten sonra da bir süre susar.</source>
        <translation>Alerts appear in the notch band; no notification is sent. You are alerted when a threshold holds for a while, not the moment it is crossed, and after an alert it stays quiet for a while.</translation>
    </message>
    <message>
        <source>Ölçüm</source>
        <translation>Measuring</translation>
    </message>
    <message>
        <source>Hiçbir ölçüm izin istemez. Notch kapalı ve gösterge gizliyken hiçbir şey ölçülmez.</source>
        <translation>No measurement needs a permission. With the notch off and the indicator hidden, nothing is measured.</translation>
    </message>
    <message>
        <source>Ekonomik tempo</source>
        <translation>Economy pace</translation>
    </message>
    <message>
        <source>Sakin göstergede iki yerine beş saniyede bir ölçülür. Pano açıkken değişmez.</source>
        <translation>The idle indicator measures every five seconds instead of two. Unchanged while the dashboard is open.</translation>
    </message>
    <message>
        <source>Kısayolu kaldır</source>
        <translation>Remove shortcut</translation>
    </message>
    <message>
        <source>Tuşa bas…</source>
        <translation>Press keys…</translation>
    </message>
    <message>
        <source>Klavyeyi masaüstü tutuyor: masaüstünün kullandığı bir tuş bileşimi buraya ulaşmaz.</source>
        <translation>The desktop is holding the keyboard: a combination the desktop uses will not reach here.</translation>
    </message>
    <message>
        <source>Tuş buraya ulaşmadı: bu bileşimi masaüstü kullanıyor olabilir.</source>
        <translation>The key did not arrive here: the desktop may be using this combination.</translation>
    </message>
    <message>
        <source>Bu kısayol zaten “%@” için kullanılıyor.</source>
        <translation>This shortcut is already used for “%@”.</translation>
    </message>
    <message>
        <source>Atanmadı</source>
        <translation>Not set</translation>
    </message>
    <message>
        <source>Klavye kısayolları</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <source>Kısayollar sistem genelinde çalışır ve hiçbir izin gerektirmez. Kaydedilemeyen bir kısayol varsa nedeni burada yazar.</source>
        <translation>Shortcuts work system-wide and need no permission. If a shortcut cannot be registered, the reason is shown here.</translation>
    </message>
    <message>
        <source>Kısayol atanabilen eylem yok</source>
        <translation>No actions can take a shortcut</translation>
    </message>
    <message>
        <source>Bu oturumda</source>
        <translation>In this session</translation>
    </message>
    <message>
        <source>Masaüstünün izin verdiği kadarı. Orvel başlarken aynı satırları günlüğe de yazar.</source>
        <translation>As far as the desktop allows. Orvel writes the same lines to its log when it starts.</translation>
    </message>
    <message>
        <source>Bu oturumda: %@</source>
        <translation>In this session: %@</translation>
    </message>
    <message>
        <source>GNOME kısayolu olarak ekle</source>
        <translation>Add as a GNOME shortcut</translation>
    </message>
    <message>
        <source>Bu sekmenin ayarları henüz hazır değil; sonraki bir sürümde burada olacak.</source>
        <translation>This tab’s settings are not ready yet; they will be here in a later version.</translation>
    </message>
    <message>
        <source>Araçlar</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Sistem</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Uyanık tut</source>
        <translation>Keep Awake</translation>
    </message>
    <message>
        <source>Kısayollar</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>Otomasyon</source>
        <translation>Automation</translation>
    </message>
    <message>
        <source>Hakkında</source>
        <translation>About</translation>
    </message>
</context>
<context>
    <name>DirarIvezuzIri</name>
    <message>
        <source>; bunların %lld tanesi başka adları da olan dosya</source>
        <translation>; %lld of them are files with other names too</translation>
    </message>
    <message>
        <source>; içine bağlı %lld birim olduğu gibi kalır</source>
        <translation>; %lld volumes mounted inside it stay as they are</translation>
    </message>
    <message>
        <source>Ayarlar</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Önbellek</source>
        <translation>Cache</translation>
    </message>
    <message>
        <source>Uygulama verisi</source>
        <translation>Application data</translation>
    </message>
    <message>
        <source>Kapsayıcı</source>
        <translation>Sandbox</translation>
    </message>
    <message>
        <source>Kayıtlı durum</source>
        <translation>Saved state</translation>
    </message>
    <message>
        <source>Açılış öğesi</source>
        <translation>Startup item</translation>
    </message>
    <message>
        <source>Yan dosya</source>
        <translation>Sidecar file</translation>
    </message>
    <message>
        <source>Yönetici izni gerektiren silme bu kurulumda kullanılamıyor: yardımcı servis kurulu değil. Diğer bütün engel türleri yardımcı olmadan da çalışıyor.</source>
        <translation>Deleting with administrator rights is not available in this installation: the helper service is not installed. Every other kind of blocker works without the helper.</translation>
    </message>
    <message>
        <source>Yardımcı servise izin verilmedi. Yönetici parolasıyla yeniden deneyebilirsin.</source>
        <translation>The helper service was not allowed. You can try again with the administrator password.</translation>
    </message>
    <message>
        <source>Yardımcı servis kaydedilemedi: %@</source>
        <translation>Could not register the helper service: %@</translation>
    </message>
    <message>
        <source>Sistemin korunan bir yerinde; yönetici yetkisiyle de silinmez.</source>
        <translation>It is in a protected place of the system; it is not deleted with administrator rights either.</translation>
    </message>
    <message>
        <source>Başka bir kullanıcıya ait; yönetici yetkisiyle yalnızca senin öğelerin silinir.</source>
        <translation>It belongs to another user; only your own items are deleted with administrator rights.</translation>
    </message>
    <message>
        <source>İçinde başka bir kullanıcıya ait öğeler var; yönetici yetkisiyle yalnızca senin öğelerin silinir.</source>
        <translation>It holds items of another user; only your own items are deleted with administrator rights.</translation>
    </message>
    <message>
        <source>Ev klasörün bütünüyle silinmez; içindekileri ayrı ayrı seçebilirsin.</source>
        <translation>Your home folder is not deleted as a whole; you can choose what is inside it instead.</translation>
    </message>
    <message>
        <source>Sistemin öğesi ve senin klasörlerinden birinde değil; yönetici yetkisiyle silinmez.</source>
        <translation>It belongs to the system and is not in one of your folders; it is not deleted with administrator rights.</translation>
    </message>
    <message>
        <source>Yönetici izin vermedi.</source>
        <translation>The administrator did not allow it.</translation>
    </message>
    <message>
        <source>İzni isteyen süreç artık çalışmıyor; yeniden dene.</source>
        <translation>The process that asked for permission is no longer running; try again.</translation>
    </message>
    <message>
        <source>Yöneticinin yanıtını bekleyen çok fazla istek var; biraz sonra yeniden dene.</source>
        <translation>Too many requests are waiting for the administrator's answer; try again a little later.</translation>
    </message>
    <message>
        <source>Başka bir birim bağlı: önce ayır.</source>
        <translation>Another volume is mounted here: unmount it first.</translation>
    </message>
    <message>
        <source>Senin olmayan bir öğe başka bir yerde de bağlı; yönetici yetkisiyle silinmez.</source>
        <translation>An item that is not yours is linked elsewhere too; it is not deleted with administrator rights.</translation>
    </message>
    <message>
        <source>Yöneticiye sorulduğundan beri değişti; sorulmayan öğeler silinmedi.</source>
        <translation>Changed since the administrator was asked; what they were not asked about was not deleted.</translation>
    </message>
    <message>
        <source>Yardımcı servis bu öğeyi bulamadı; yalnızca senin oturumunda bağlı bir birimde olabilir.</source>
        <translation>The helper service did not find this item; it may be on a volume mounted only in your session.</translation>
    </message>
</context>
<context>
    <name>CalendarProviders</name>
    <message>
        <source>Microsoft: takvim listesi çözümlenemedi</source>
        <translation>Microsoft: the calendar list could not be read</translation>
    </message>
    <message>
        <source>Microsoft: etkinlikler çözümlenemedi</source>
        <translation>Microsoft: the events could not be read</translation>
    </message>
    <message>
        <source>Microsoft: adres kurulamadı</source>
        <translation>Microsoft: the request address could not be formed</translation>
    </message>
</context>
<context>
    <name>OrvelUI</name>
    <message>
        <source>Takvim okunamıyor</source>
        <translation>Calendar can't be read</translation>
    </message>
    <message>
        <source>Ayarlar'dan takvim erişimi verildiğinde toplantıların burada görünür.</source>
        <translation>Your meetings appear here once calendar access is granted in Settings.</translation>
    </message>
</context>
<context>
    <name>NotchModules</name>
    <message>
        <source>Bluetooth'a erişilemiyor: BlueZ servisi (bluetoothd) Orvel'a erişim izni vermedi.</source>
        <translation>Bluetooth can't be reached: the BlueZ service (bluetoothd) did not give Orvel access.</translation>
    </message>
    <message>
        <source>Bluetooth denetleyicisi bulunamadı: bu bilgisayarda Bluetooth aygıtı yok ya da BlueZ servisi (bluetoothd) çalışmıyor. Servis başlayınca cihazlar burada görünür.</source>
        <translation>No Bluetooth controller found: this computer has no Bluetooth adapter or the BlueZ service (bluetoothd) is not running. Devices appear here once the service starts.</translation>
    </message>
    <message>
        <source>Bu masaüstü rahatsız etme durumunu bildirmiyor; Orvel onu burada okuyamıyor.</source>
        <translation>This desktop doesn't report its do-not-disturb state; Orvel can't read it here.</translation>
    </message>
    <message>
        <source>Kaynak: GNOME'un «Rahatsız etme» anahtarı</source>
        <translation>Source: GNOME's «Do Not Disturb» switch</translation>
    </message>
    <message>
        <source>Kaynak: bildirim hizmetinin rahatsız etme durumu</source>
        <translation>Source: the notification service's do-not-disturb state</translation>
    </message>
    <message>
        <source>Kaynak: dunst'ın duraklatma durumu</source>
        <translation>Source: dunst's pause state</translation>
    </message>
    <message>
        <source>Bu masaüstünde okunamıyor</source>
        <translation>Can't be read on this desktop</translation>
    </message>
    <message>
        <source>BlueZ ister</source>
        <translation>Needs BlueZ</translation>
    </message>
    <message>
        <source>Konum servisi ve ağ bağlantısı ister</source>
        <translation>Needs a location service and the network</translation>
    </message>
    <message>
        <source>Parlaklık tuşları için X11 oturumu ister</source>
        <translation>Needs an X11 session for the brightness keys</translation>
    </message>
    <message>
        <source>X11 oturumu ister</source>
        <translation>Needs an X11 session</translation>
    </message>
    <message>
        <source>Mikrofon ister</source>
        <translation>Needs a microphone</translation>
    </message>
    <message>
        <source>Sistem tepsisine bir ayırıcı öğe ekler</source>
        <translation>Adds a separator item to the tray</translation>
    </message>
</context>
<context>
    <name>ClipboardUI</name>
    <message>
        <source>Panonu okur</source>
        <translation>Reads your clipboard</translation>
    </message>
</context>
<context>
    <name>Automation</name>
    <message>
        <source>Sesi kapat</source>
        <translation>Mute the sound</translation>
    </message>
    <message>
        <source>Sesi %%%lld yap</source>
        <translation>Set the volume to %lld%%</translation>
    </message>
    <message>
        <source>%@ uygulamasını kapat</source>
        <translation>Quit %@</translation>
    </message>
    <message>
        <source>%@ uygulamasını aç</source>
        <translation>Open %@</translation>
    </message>
    <message>
        <source>“%@” kısayolunu çalıştır</source>
        <translation>Run the “%@” shortcut</translation>
    </message>
    <message>
        <source>Ekranın uyumasını engelle</source>
        <translation>Keep the display awake</translation>
    </message>
    <message>
        <source>Orvel: toplantı sürüyor</source>
        <translation>Orvel: meeting in progress</translation>
    </message>
</context>
<context>
    <name>ClipboardUI</name>
    <message>
        <source>Pano geçmişi</source>
        <translation>Clipboard history</translation>
    </message>
    <message>
        <source>%lld öğe · aranabilir</source>
        <translation>%lld items · searchable</translation>
    </message>
    <message>
        <source>Kopyalananların geçmişi</source>
        <translation>History of what you copied</translation>
    </message>
    <message>
        <source>Henüz kopyalanan bir şey yok</source>
        <translation>Nothing copied yet</translation>
    </message>
    <message>
        <source>Yeni kopyalar kaydedilemiyor</source>
        <translation>New copies cannot be saved</translation>
    </message>
    <message>
        <source>Yeni kopyalar kaydedilemiyor: %@</source>
        <translation>New copies cannot be saved: %@</translation>
    </message>
    <message>
        <source>Yapıştırılamadı: pencere öne gelmedi; klip panoda, Ctrl+V ile yapıştır</source>
        <translation>Could not paste: the window did not come forward; the clip is on the clipboard, paste it with Ctrl+V</translation>
    </message>
    <message>
        <source>Yapıştırılamadı: tuş gönderilemiyor; klip panoda, Ctrl+V ile yapıştır</source>
        <translation>Could not paste: keystrokes cannot be sent; the clip is on the clipboard, paste it with Ctrl+V</translation>
    </message>
    <message>
        <source>Yapıştırılamadı: gelinen pencere bilinmiyor; klip panoda, Ctrl+V ile yapıştır</source>
        <translation>Could not paste: the window you came from is not known; the clip is on the clipboard, paste it with Ctrl+V</translation>
    </message>
    <message>
        <source>Pano okunamıyor: bu oturumda başka uygulamaların kopyaları görülmüyor</source>
        <translation>The clipboard cannot be read: copies made in other applications are not seen in this session</translation>
    </message>
    <message>
        <source>Wayland panosuyla bağlantı koptu: kopyalar XWayland üzerinden okunuyor, yeniden bağlanılıyor</source>
        <translation>The connection to the Wayland clipboard was lost: copies are read through XWayland while it reconnects</translation>
    </message>
    <message>
        <source>Wayland pencerelerindeki kopyalar geç gelir: ancak bir X11 penceresi klavyeyi alınca</source>
        <translation>Copies made in Wayland windows arrive late: only once an X11 window gets the keyboard</translation>
    </message>
    <message>
        <source>Son kopya kaydedilmedi: saklanamayacak kadar büyük</source>
        <translation>The last copy was not recorded: too large to keep</translation>
    </message>
    <message>
        <source>yapıştır</source>
        <translation>paste</translation>
    </message>
    <message>
        <source>panoya al</source>
        <translation>copy to clipboard</translation>
    </message>
    <message>
        <source>Yığında %lld öğe · %@</source>
        <translation>%lld in the stack · %@</translation>
    </message>
    <message>
        <source>Panodan sil</source>
        <translation>Delete from clipboard</translation>
    </message>
    <message>
        <source>şimdi</source>
        <translation>now</translation>
    </message>
    <message>
        <source>%lld dk</source>
        <translation>%lld min</translation>
    </message>
    <message>
        <source>%lld sa</source>
        <translation>%lld h</translation>
    </message>
    <message>
        <source>dün</source>
        <translation>yesterday</translation>
    </message>
    <message>
        <source>%lld gün</source>
        <translation>%lld days</translation>
    </message>
    <message>
        <source>ara…</source>
        <translation>search…</translation>
    </message>
    <message>
        <source>Tümü</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Yakalıyor</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Duraklatıldı</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Yakalanamıyor</source>
        <translation>Not recording</translation>
    </message>
    <message>
        <source>Pano geçmişi boş</source>
        <translation>Clipboard history is empty</translation>
    </message>
    <message>
        <source>Eşleşen bir şey yok</source>
        <translation>Nothing matches</translation>
    </message>
    <message>
        <source>gez</source>
        <translation>browse</translation>
    </message>
    <message>
        <source>pinboard'a at</source>
        <translation>file on pinboard</translation>
    </message>
    <message>
        <source>sil</source>
        <translation>delete</translation>
    </message>
</context>
<context>
    <name>SystemMonitorUI</name>
    <message>
        <source>Sistem</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Sistem panosunu aç</source>
        <translation>Open the system dashboard</translation>
    </message>
    <message>
        <source>Orvel sistem ölçümü</source>
        <translation>Orvel system metrics</translation>
    </message>
    <message>
        <source>Orvel sistem ölçümü, %@</source>
        <translation>Orvel system metrics, %@</translation>
    </message>
    <message>
        <source>İşlemci uzun süredir yüksek — %%%lld</source>
        <translation>Processor busy for a long time — %lld%%</translation>
    </message>
    <message>
        <source>Bellek baskısı kritik</source>
        <translation>Memory pressure critical</translation>
    </message>
    <message>
        <source>Diskte yalnızca %%%lld yer kaldı</source>
        <translation>Only %lld%% disk space left</translation>
    </message>
    <message>
        <source>Pil %%%lld</source>
        <translation>Battery %lld%%</translation>
    </message>
    <message>
        <source>P</source>
        <translation>P</translation>
    </message>
    <message>
        <source>E</source>
        <translation>E</translation>
    </message>
    <message>
        <source>baskı</source>
        <translation>pressure</translation>
    </message>
    <message>
        <source>normal</source>
        <translation>normal</translation>
    </message>
    <message>
        <source>yükseliyor</source>
        <translation>rising</translation>
    </message>
    <message>
        <source>kritik</source>
        <translation>critical</translation>
    </message>
    <message>
        <source>sıkıştırılmış</source>
        <translation>compressed</translation>
    </message>
    <message>
        <source>swap</source>
        <translation>swap</translation>
    </message>
    <message>
        <source>swap yok</source>
        <translation>no swap</translation>
    </message>
    <message>
        <source>dolu</source>
        <translation>used</translation>
    </message>
    <message>
        <source>boş</source>
        <translation>free</translation>
    </message>
    <message>
        <source>şarjda</source>
        <translation>charging</translation>
    </message>
    <message>
        <source>pilde</source>
        <translation>on battery</translation>
    </message>
    <message>
        <source>kalan</source>
        <translation>left</translation>
    </message>
    <message>
        <source>sa</source>
        <translation>h</translation>
    </message>
    <message>
        <source>dk</source>
        <translation>min</translation>
    </message>
    <message>
        <source>En çok yiyen</source>
        <translation>Top consumers</translation>
    </message>
    <message>
        <source>Pil</source>
        <translation>Battery</translation>
    </message>
    <message>
        <source>Şarj oluyor</source>
        <translation>Charging</translation>
    </message>
    <message>
        <source>Fişten çekildi</source>
        <translation>Unplugged</translation>
    </message>
    <message>
        <source>dolmasına %@</source>
        <translation>%@ until full</translation>
    </message>
    <message>
        <source>%@ kaldı</source>
        <translation>%@ left</translation>
    </message>
    <message>
        <source>%lldsa %llddk</source>
        <translation>%lldh %lldm</translation>
    </message>
    <message>
        <source>%llddk</source>
        <translation>%lldm</translation>
    </message>
    <message>
        <source>%%%lld</source>
        <translation>%lld%%</translation>
    </message>
</context>
<context>
    <name>NotchModules</name>
    <message>
        <source>Bu dilde dikte yok · dil Ayarlar'da</source>
        <translation>No dictation in this language · see Settings</translation>
    </message>
    <message>
        <source>Uyanık tut</source>
        <translation>Keep awake</translation>
    </message>
    <message>
        <source>Pil</source>
        <translation>Battery</translation>
    </message>
    <message>
        <source>Zamanlayıcı</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Odaklanma</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>Dosya rafı</source>
        <translation>File shelf</translation>
    </message>
    <message>
        <source>Şu an çalan</source>
        <translation>Now playing</translation>
    </message>
    <message>
        <source>Hava durumu</source>
        <translation>Weather</translation>
    </message>
    <message>
        <source>Sistem göstergesi</source>
        <translation>System HUD</translation>
    </message>
    <message>
        <source>Ekran görüntüsü</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>Pencere yerleşimi</source>
        <translation>Window layout</translation>
    </message>
    <message>
        <source>Dikte</source>
        <translation>Dictation</translation>
    </message>
    <message>
        <source>Tepsi ayırıcısı</source>
        <translation>Tray separator</translation>
    </message>
    <message>
        <source>Bildirimler</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Zorla Sil</source>
        <translation>Force Delete</translation>
    </message>
    <message>
        <source>Bilgisayar uyanık tutuluyor</source>
        <translation>Keeping the computer awake</translation>
    </message>
    <message>
        <source>Uyanık tutuluyor</source>
        <translation>Keeping awake</translation>
    </message>
    <message>
        <source>Uyanık tutma bitti</source>
        <translation>Keep awake ended</translation>
    </message>
    <message>
        <source>Açık — %@</source>
        <translation>On — %@</translation>
    </message>
    <message>
        <source>Süre, saat ya da uygulama</source>
        <translation>Duration, time or app</translation>
    </message>
    <message>
        <source>Burada ekranı uyanık tutabilecek bir şey yok</source>
        <translation>Nothing here can keep the screen awake</translation>
    </message>
    <message>
        <source>%@'a kadar</source>
        <translation>until %@</translation>
    </message>
    <message>
        <source>Açık</source>
        <translation>On</translation>
    </message>
    <message>
        <source>+30dk</source>
        <translation>+30m</translation>
    </message>
    <message>
        <source>Bitir</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Sistem uyumuyor</source>
        <translation>System stays awake</translation>
    </message>
    <message>
        <source>Ekran uyumuyor</source>
        <translation>Display stays awake</translation>
    </message>
    <message>
        <source>Kapak kapalıyken de uyanık</source>
        <translation>Awake with the lid closed</translation>
    </message>
    <message>
        <source>Diskler durmuyor</source>
        <translation>Disks keep spinning</translation>
    </message>
    <message>
        <source>Kapalı</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Bilgisayar normal uyku ayarlarına göre uyuyor.</source>
        <translation>The computer sleeps according to its usual settings.</translation>
    </message>
    <message>
        <source>+30 dk</source>
        <translation>+30 min</translation>
    </message>
    <message>
        <source>Süre</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Saate kadar</source>
        <translation>Until</translation>
    </message>
    <message>
        <source>Başlat</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Uygulama çalışırken</source>
        <translation>While an app runs</translation>
    </message>
    <message>
        <source>Seç</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Neyi uyanık tutsun</source>
        <translation>What to keep awake</translation>
    </message>
    <message>
        <source>Ekran da uyanık kalsın</source>
        <translation>Keep the display awake too</translation>
    </message>
    <message>
        <source>Kapak kapalıyken de</source>
        <translation>Also with the lid closed</translation>
    </message>
    <message>
        <source>Diskler durmasın</source>
        <translation>Keep disks spinning</translation>
    </message>
</context>
<context>
    <name>ForceDeleteUI</name>
    <message>
        <source>%@ inceleniyor…</source>
        <translation>Examining %@…</translation>
    </message>
    <message>
        <source>%@ — kaldırılıyor…</source>
        <translation>%@ — removing…</translation>
    </message>
    <message>
        <source>%@ siliniyor…</source>
        <translation>Deleting %@…</translation>
    </message>
    <message>
        <source>Silindi</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>İnceleniyor…</source>
        <translation>Examining…</translation>
    </message>
    <message>
        <source>%lld ilgili</source>
        <translation>%lld related</translation>
    </message>
    <message>
        <source>%lld / %lld ilgili</source>
        <translation>%lld / %lld related</translation>
    </message>
    <message>
        <source>Kaydedilmemiş belge görünmüyor.</source>
        <translation>No unsaved document in sight.</translation>
    </message>
    <message>
        <source>Kaydedilmemiş belgesi var — önce kapatması istenecek.</source>
        <translation>Has unsaved documents — it will be asked to quit first.</translation>
    </message>
    <message>
        <source>Kaydedilmemiş belgesi olabilir; okunamadı. Önce kapatması istenecek.</source>
        <translation>May have unsaved documents; could not tell. It will be asked to quit first.</translation>
    </message>
    <message>
        <source>Zorla kapat</source>
        <translation>Force quit</translation>
    </message>
    <message>
        <source>Kapatması istenecek</source>
        <translation>Will be asked to quit</translation>
    </message>
    <message>
        <source>İlgili dosya: %@, %@</source>
        <translation>Related file: %@, %@</translation>
    </message>
    <message>
        <source>ilgili aranıyor…</source>
        <translation>finding related…</translation>
    </message>
    <message>
        <source>Ayrıntı</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Listeden çıkar</source>
        <translation>Remove from list</translation>
    </message>
    <message>
        <source>%@ silinmeyecek</source>
        <translation>%@ will not be deleted</translation>
    </message>
    <message>
        <source>Sistem Bütünlüğü Koruması altında. Silinirse sistem bir daha açılmaz — bu yüzden araç bunu yapmayı reddediyor, "gelişmiş mod" arkasına da saklamıyor.</source>
        <translation>Under System Integrity Protection. Deleting it would leave the system unable to start — so the tool refuses, and does not hide it behind an "advanced mode" either.</translation>
    </message>
    <message>
        <source>Bununla birlikte silinecekler</source>
        <translation>Deleted along with it</translation>
    </message>
    <message>
        <source>Hiçbirini seçme</source>
        <translation>Select none</translation>
    </message>
    <message>
        <source>Hepsini seç</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Zorla Sil</source>
        <translation>Force Delete</translation>
    </message>
    <message>
        <source>Listeyi boşalt</source>
        <translation>Clear list</translation>
    </message>
    <message>
        <source>Kapat</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Ayarları aç</source>
        <translation>Open settings</translation>
    </message>
    <message>
        <source>Yönetici izni gereken öğeler için yardımcı servis onay bekliyor.</source>
        <translation>The helper service is waiting for approval for the items that need administrator rights.</translation>
    </message>
    <message>
        <source>Dosya ya da klasör sürükle</source>
        <translation>Drag a file or folder</translation>
    </message>
    <message>
        <source>Neyin engellediğini önce gösterir, sonra siler.</source>
        <translation>Shows what blocks it first, then deletes it.</translation>
    </message>
    <message>
        <source>Dosya seç…</source>
        <translation>Choose files…</translation>
    </message>
    <message>
        <source>Kip</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Sonlandırma</source>
        <translation>Termination</translation>
    </message>
    <message>
        <source>İptal</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Çalışıyor…</source>
        <translation>Working…</translation>
    </message>
    <message>
        <source>Silinemeyen dosyaları buraya sürükle.</source>
        <translation>Drag files that will not delete here.</translation>
    </message>
    <message>
        <source>%lld dosya silinecek</source>
        <translation>%lld to delete</translation>
    </message>
    <message>
        <source>%lld ilgili dosya</source>
        <translation>%lld related files</translation>
    </message>
    <message>
        <source>%lld silindi</source>
        <translation>%lld deleted</translation>
    </message>
    <message>
        <source>%lld reddedildi</source>
        <translation>%lld refused</translation>
    </message>
    <message>
        <source>%lld engelli</source>
        <translation>%lld blocked</translation>
    </message>
    <message>
        <source>%lld başarısız</source>
        <translation>%lld failed</translation>
    </message>
    <message>
        <source>Silinecek dosya ya da klasörleri seç</source>
        <translation>Choose files or folders to delete</translation>
    </message>
    <message>
        <source>Yönetici izniyle silindi</source>
        <translation>Deleted with administrator rights</translation>
    </message>
    <message>
        <source>%@ kapatıldı</source>
        <translation>%@ was closed</translation>
    </message>
    <message>
        <source>%lld süreç kapatıldı</source>
        <translation>%lld processes closed</translation>
    </message>
    <message>
        <source>kilit açıldı</source>
        <translation>lock cleared</translation>
    </message>
    <message>
        <source>disk imajı ayrıldı</source>
        <translation>disk image detached</translation>
    </message>
    <message>
        <source>ağ diski yeniden bağlandı</source>
        <translation>network disk reconnected</translation>
    </message>
    <message>
        <source>%lld dosyanın üzerine yazılmadı</source>
        <translation>%lld files not overwritten</translation>
    </message>
    <message>
        <source>%@ (PID %lld) kapatıldı</source>
        <translation>%@ (PID %lld) was closed</translation>
    </message>
    <message>
        <source>Kilidi açıldı: %@</source>
        <translation>Lock cleared: %@</translation>
    </message>
    <message>
        <source>Disk imajı ayrıldı: %@</source>
        <translation>Disk image detached: %@</translation>
    </message>
    <message>
        <source>Ağ diski yeniden bağlandı: %@</source>
        <translation>Network disk reconnected: %@</translation>
    </message>
    <message>
        <source>Yardımcı servis yönetici izniyle sildi.</source>
        <translation>The helper service deleted it with administrator rights.</translation>
    </message>
    <message>
        <source>%@ başka bir adla da bağlı: verisi o adda da durduğu için üzerine yazılmadı, yalnızca bu ad silindi.</source>
        <translation>%@ has another name too: its data stays under that name, so it was not overwritten; only this name was deleted.</translation>
    </message>
    <message>
        <source>Kilitli: %@</source>
        <translation>Locked: %@</translation>
    </message>
    <message>
        <source>Değiştirilemez bayrağı (chattr +i): silinemez, değiştirilemez, adı değiştirilemez.</source>
        <translation>Immutable flag (chattr +i): it cannot be deleted, changed or renamed.</translation>
    </message>
    <message>
        <source>Yalnızca ekleme bayrağı (chattr +a): yalnızca sonuna yazılabilir, silinemez.</source>
        <translation>Append-only flag (chattr +a): it can only be appended to, not deleted.</translation>
    </message>
    <message>
        <source>Yapılanlar</source>
        <translation>What was done</translation>
    </message>
    <message>
        <source>Bağlı disk imajı: %@</source>
        <translation>Mounted disk image: %@</translation>
    </message>
    <message>
        <source>Ulaşılamayan ağ diski: %@</source>
        <translation>Unreachable network disk: %@</translation>
    </message>
    <message>
        <source>Kaynak: %@</source>
        <translation>Source: %@</translation>
    </message>
    <message>
        <source>Sahibi: %@. Bulunduğu klasörde silme iznin yok.</source>
        <translation>Owner: %@. You may not delete in its folder.</translation>
    </message>
</context>
<context>
    <name>SettingsUI</name>
    <message>
        <source>Yeni tetikleyici</source>
        <translation>New trigger</translation>
    </message>
    <message>
        <source>Seç</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Adı elle yaz…</source>
        <translation>Type the name…</translation>
    </message>
    <message>
        <source>Ara</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Harici ekran bağlı</source>
        <translation>External display connected</translation>
    </message>
    <message>
        <source>Ekran yansıtılıyor</source>
        <translation>Display mirrored</translation>
    </message>
    <message>
        <source>Güç adaptörü bağlı</source>
        <translation>Power adapter connected</translation>
    </message>
    <message>
        <source>Pil en az…</source>
        <translation>Battery at least…</translation>
    </message>
    <message>
        <source>Pil en fazla…</source>
        <translation>Battery at most…</translation>
    </message>
    <message>
        <source>İşlemci en az…</source>
        <translation>Processor at least…</translation>
    </message>
    <message>
        <source>Yakın zamanda kullanıldı…</source>
        <translation>Used recently…</translation>
    </message>
    <message>
        <source>Ses çalıyor</source>
        <translation>Audio playing</translation>
    </message>
    <message>
        <source>Ekran kilitli</source>
        <translation>Screen locked</translation>
    </message>
    <message>
        <source>Birim bağlı…</source>
        <translation>Volume mounted…</translation>
    </message>
    <message>
        <source>Uygulama çalışıyor…</source>
        <translation>Application running…</translation>
    </message>
    <message>
        <source>Uygulama önde…</source>
        <translation>Application in front…</translation>
    </message>
    <message>
        <source>Süreç çalışıyor…</source>
        <translation>Process running…</translation>
    </message>
    <message>
        <source>Wi-Fi ağı…</source>
        <translation>Wi-Fi network…</translation>
    </message>
    <message>
        <source>Bluetooth cihazı…</source>
        <translation>Bluetooth device…</translation>
    </message>
    <message>
        <source>Belirli saatlerde…</source>
        <translation>At certain times…</translation>
    </message>
    <message>
        <source>Tetikleyici adı</source>
        <translation>Trigger name</translation>
    </message>
    <message>
        <source>Ne zaman uyanık kalsın</source>
        <translation>When to stay awake</translation>
    </message>
    <message>
        <source>Hepsi sağlanınca</source>
        <translation>When all hold</translation>
    </message>
    <message>
        <source>Biri sağlanınca</source>
        <translation>When any holds</translation>
    </message>
    <message>
        <source>Koşulların birleşimi</source>
        <translation>Combine conditions</translation>
    </message>
    <message>
        <source>Koşul ekle</source>
        <translation>Add condition</translation>
    </message>
    <message>
        <source>Neyi uyanık tutsun</source>
        <translation>What to keep awake</translation>
    </message>
    <message>
        <source>Ekran de uyanık kalsın</source>
        <translation>Keep the display awake too</translation>
    </message>
    <message>
        <source>Kapak kapalıyken de dene</source>
        <translation>Try with the lid closed too</translation>
    </message>
    <message>
        <source>Disk uyumasın</source>
        <translation>Keep the disk awake</translation>
    </message>
    <message>
        <source>Sil</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Kaydet</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>En az bir koşul gerekir; koşulsuz tetikleyici hiçbir zaman çalışmaz.</source>
        <translation>At least one condition is needed; a trigger without conditions never runs.</translation>
    </message>
    <message>
        <source>Koşulu kaldır</source>
        <translation>Remove condition</translation>
    </message>
    <message>
        <source>Pil en az</source>
        <translation>Battery at least</translation>
    </message>
    <message>
        <source>Pil en fazla</source>
        <translation>Battery at most</translation>
    </message>
    <message>
        <source>İşlemci en az</source>
        <translation>Processor at least</translation>
    </message>
    <message>
        <source>Şu süre içinde kullanıldı</source>
        <translation>Used within</translation>
    </message>
    <message>
        <source>Şu anki</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Wi-Fi ağı</source>
        <translation>Wi-Fi network</translation>
    </message>
    <message>
        <source>Bağlı birim</source>
        <translation>Mounted volume</translation>
    </message>
    <message>
        <source>Bağlı</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Bluetooth cihazı</source>
        <translation>Bluetooth device</translation>
    </message>
    <message>
        <source>Çalışan uygulama</source>
        <translation>Running application</translation>
    </message>
    <message>
        <source>Öndeki uygulama</source>
        <translation>Application in front</translation>
    </message>
    <message>
        <source>Süreç adı</source>
        <translation>Process name</translation>
    </message>
    <message>
        <source>Varsayılan oturum</source>
        <translation>Default session</translation>
    </message>
    <message>
        <source>Notch'tan veya kısayoldan başlatılan oturumlar bu seçenekleri kullanır.</source>
        <translation>Sessions started from the notch or a shortcut use these options.</translation>
    </message>
    <message>
        <source>Kapalıyken yalnızca sistem uyanık tutulur; ekran normal şekilde uyur.</source>
        <translation>When off, only the system is kept awake; the display sleeps as usual.</translation>
    </message>
    <message>
        <source>Donanıma bağlıdır; her bilgisayar desteklemez.</source>
        <translation>Depends on the hardware; not every computer supports it.</translation>
    </message>
    <message>
        <source>Uzun kopyalama ve yedeklemelerde diskin boşta durmasını engeller.</source>
        <translation>Keeps the disk from idling during long copies and backups.</translation>
    </message>
    <message>
        <source>Tetikleyiciler</source>
        <translation>Triggers</translation>
    </message>
    <message>
        <source>Koşul sağlandığı sürece bilgisayar uyanık tutulur; koşul düşünce oturum kendiliğinden biter.</source>
        <translation>The computer is kept awake while the condition holds; the session ends by itself when it no longer does.</translation>
    </message>
    <message>
        <source>Tetikleyici ekle</source>
        <translation>Add trigger</translation>
    </message>
    <message>
        <source>Henüz tetikleyici yok</source>
        <translation>No triggers yet</translation>
    </message>
    <message>
        <source>Örneğin: “Harici ekran bağlıyken ve güç adaptörü takılıyken uyanık kal.”</source>
        <translation>For example: “Stay awake while an external display is connected and the power adapter is plugged in.”</translation>
    </message>
    <message>
        <source>Düzenle</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Yeni kural</source>
        <translation>New rule</translation>
    </message>
    <message>
        <source>başlıkta “%@”</source>
        <translation>title has “%@”</translation>
    </message>
    <message>
        <source>%lld+ katılımcı</source>
        <translation>%lld+ attendees</translation>
    </message>
    <message>
        <source>görüntülü</source>
        <translation>video</translation>
    </message>
    <message>
        <source>tüm toplantılar</source>
        <translation>all meetings</translation>
    </message>
    <message>
        <source>%@ → %lld eylem</source>
        <translation>%@ → %lld actions</translation>
    </message>
    <message>
        <source>Sesi kapat</source>
        <translation>Mute the sound</translation>
    </message>
    <message>
        <source>Sesi %%%lld yap</source>
        <translation>Set the volume to %lld%%</translation>
    </message>
    <message>
        <source>%@ uygulamasını kapat</source>
        <translation>Quit %@</translation>
    </message>
    <message>
        <source>%@ uygulamasını aç</source>
        <translation>Open %@</translation>
    </message>
    <message>
        <source>“%@” kısayolunu çalıştır</source>
        <translation>Run the “%@” shortcut</translation>
    </message>
    <message>
        <source>Ekranın uyumasını engelle</source>
        <translation>Keep the display from sleeping</translation>
    </message>
    <message>
        <source>Sesi %30 yap</source>
        <translation>Set the volume to 30%</translation>
    </message>
    <message>
        <source>Uygulama kapat</source>
        <translation>Quit application</translation>
    </message>
    <message>
        <source>Uygulama aç</source>
        <translation>Open application</translation>
    </message>
    <message>
        <source>Kural adı</source>
        <translation>Rule name</translation>
    </message>
    <message>
        <source>Hangi toplantılarda</source>
        <translation>Which meetings</translation>
    </message>
    <message>
        <source>boş = hepsi</source>
        <translation>empty = all</translation>
    </message>
    <message>
        <source>Başlık şunu içeriyorsa</source>
        <translation>Title contains</translation>
    </message>
    <message>
        <source>En az katılımcı</source>
        <translation>At least attendees</translation>
    </message>
    <message>
        <source>Yalnızca görüntülü toplantılar</source>
        <translation>Only video meetings</translation>
    </message>
    <message>
        <source>Ne yapılsın</source>
        <translation>What to do</translation>
    </message>
    <message>
        <source>Eylem ekle</source>
        <translation>Add action</translation>
    </message>
    <message>
        <source>Toplantı bitince geri al</source>
        <translation>Undo when the meeting ends</translation>
    </message>
    <message>
        <source>Ses düzeyi ve ekranın uyumasını engelleme geri alınır; kapatılan ya da açılan uygulamalar ve kısayollar geri alınmaz.</source>
        <translation>The volume and the hold on display sleep are undone; apps quit or opened and shortcuts run are not.</translation>
    </message>
    <message>
        <source>Eylemi kaldır</source>
        <translation>Remove action</translation>
    </message>
    <message>
        <source>Toplantı otomasyonu</source>
        <translation>Meeting automation</translation>
    </message>
    <message>
        <source>Kurallar toplantı başlarken çalışır. “Bitince geri al” açıksa toplantı sonunda eski durumuna dönülür.</source>
        <translation>Rules run when a meeting starts. With “Undo when the meeting ends” on, things go back to how they were when it ends.</translation>
    </message>
    <message>
        <source>Kural ekle</source>
        <translation>Add rule</translation>
    </message>
    <message>
        <source>Henüz kural yok</source>
        <translation>No rules yet</translation>
    </message>
    <message>
        <source>Örneğin: “Katılımcısı 3'ten fazla olan toplantılarda sesi kıs ve ekranın uyumasını engelle.”</source>
        <translation>For example: “In meetings with more than 3 attendees, turn the sound down and keep the display from sleeping.”</translation>
    </message>
</context>
<context>
    <name>NotchModules</name>
    <message>
        <source>Rafa eklendi</source>
        <translation>Added to shelf</translation>
    </message>
    <message>
        <source>· %lld dosya</source>
        <translation>· %lld files</translation>
    </message>
    <message>
        <source>· %lld sığmadı</source>
        <translation>· %lld did not fit</translation>
    </message>
    <message>
        <source>%lld dosya</source>
        <translation>%lld files</translation>
    </message>
    <message>
        <source>Sürükle-bırak dosya rafı</source>
        <translation>Drag-and-drop file shelf</translation>
    </message>
    <message>
        <source>%lld dosya bekliyor</source>
        <translation>%lld files waiting</translation>
    </message>
    <message>
        <source>Raf</source>
        <translation>Shelf</translation>
    </message>
    <message>
        <source>Temizle</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Dosyaları buraya sürükle</source>
        <translation>Drag files here</translation>
    </message>
    <message>
        <source>%lld seçili</source>
        <translation>%lld selected</translation>
    </message>
    <message>
        <source>Seçimi kaldır</source>
        <translation>Remove Selected</translation>
    </message>
    <message>
        <source>Zorla Sil'e gönder</source>
        <translation>Send to Force Delete</translation>
    </message>
    <message>
        <source>Rafı boşalt</source>
        <translation>Empty Shelf</translation>
    </message>
    <message>
        <source>Raf boş — dosyaları notch'a sürükle</source>
        <translation>The shelf is empty — drag files onto the notch</translation>
    </message>
    <message>
        <source>Dosya yöneticisinde göster</source>
        <translation>Show in File Manager</translation>
    </message>
    <message>
        <source>Raftan çıkar</source>
        <translation>Remove from Shelf</translation>
    </message>
</context>
<context>
    <name>AudioDevices</name>
    <message>
        <source>Ses sunucusuna bağlanılamadı.</source>
        <translation>Could not connect to the sound server.</translation>
    </message>
    <message>
        <source>Ses biçimi geçersiz.</source>
        <translation>The audio format is not valid.</translation>
    </message>
    <message>
        <source>Mikrofon açılamadı.</source>
        <translation>Could not open the microphone.</translation>
    </message>
</context>
<context>
    <name>StandIns</name>
    <message>
        <source>Konuşma tanıma modeli kurulu değil.</source>
        <translation>The speech recognition model is not installed.</translation>
    </message>
</context>
<context>
    <name>DictationKit</name>
    <message>
        <source>Cihazda dikte bu dili desteklemiyor: %@. Bu dil için kurulu bir konuşma tanıma modeli yok.</source>
        <translation>On-device dictation does not support this language: %@. No speech recognition model for it is installed.</translation>
    </message>
    <message>
        <source>Dikte başlatılamadı: %@</source>
        <translation>Dictation could not start: %@</translation>
    </message>
    <message>
        <source>Dikte mikrofona ulaşamadı. Bir mikrofonun bağlı ve masaüstünün ses ayarlarında seçili olduğunu denetle.</source>
        <translation>Dictation cannot reach a microphone. Check that one is connected and selected in your desktop’s sound settings.</translation>
    </message>
</context>
<context>
    <name>NotchModules</name>
    <message>
        <source>Dinliyor</source>
        <translation>Listening</translation>
    </message>
    <message>
        <source>Yazıldı</source>
        <translation>Typed</translation>
    </message>
    <message>
        <source>Dinliyor — bitirmek için tekrar bas</source>
        <translation>Listening — press again to finish</translation>
    </message>
    <message>
        <source>Cihazda · ses buluta çıkmaz</source>
        <translation>On device · audio never leaves it</translation>
    </message>
</context>
<context>
    <name>WindowKit</name>
    <message>
        <source>Sol yarı</source>
        <translation>Left half</translation>
    </message>
    <message>
        <source>Sağ yarı</source>
        <translation>Right half</translation>
    </message>
    <message>
        <source>Üst yarı</source>
        <translation>Top half</translation>
    </message>
    <message>
        <source>Alt yarı</source>
        <translation>Bottom half</translation>
    </message>
    <message>
        <source>Tam ekran</source>
        <translation>Full screen</translation>
    </message>
    <message>
        <source>Ortala</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>Pencere yerleşimi X11 oturumu ister. Wayland oturumunda Orvel başka uygulamaların pencerelerini taşıyamaz.</source>
        <translation>Window placement needs an X11 session. In a Wayland session Orvel cannot move other applications’ windows.</translation>
    </message>
    <message>
        <source>Öndeki uygulamanın taşınabilir bir penceresi yok.</source>
        <translation>The app in front has no window that can be moved.</translation>
    </message>
    <message>
        <source>Pencere bu boyutu kabul etmedi.</source>
        <translation>The window did not accept this size.</translation>
    </message>
    <message>
        <source>Öndeki pencere bir Wayland penceresi. Bu masaüstü Wayland pencerelerini uygulamalara taşıtmaz; yalnızca X11 pencereleri yerleştirilebilir.</source>
        <translation>The window in front is a Wayland window. This desktop does not let apps move Wayland windows; only X11 windows can be placed.</translation>
    </message>
</context>
<context>
    <name>MenuBarKit</name>
    <message>
        <source>Gizle</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Göster</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Tepsi ayırıcısı</source>
        <translation>Tray separator</translation>
    </message>
</context>
<context>
    <name>NotchModules</name>
    <message>
        <source>Altı bölge · kısayolla</source>
        <translation>Six zones · by shortcut</translation>
    </message>
    <message>
        <source>X11 oturumu gerekiyor</source>
        <translation>Needs an X11 session</translation>
    </message>
    <message>
        <source>Ayarları aç</source>
        <translation>Open Settings</translation>
    </message>
    <message>
        <source>Silinmeyen dosyaları siler</source>
        <translation>Deletes files that won't delete</translation>
    </message>
    <message>
        <source>Açmak için ayarlardan etkinleştir</source>
        <translation>Enable in Settings to turn on</translation>
    </message>
    <message>
        <source>Tepside yer yok</source>
        <translation>No room in the tray</translation>
    </message>
    <message>
        <source>%lld öğe gizli</source>
        <translation>%lld items hidden</translation>
    </message>
    <message>
        <source>Ayırıcıyla gizle · göster</source>
        <translation>Hide · show with the separator</translation>
    </message>
</context>
<context>
    <name>CaptureKit</name>
    <message>
        <source>Ekran görüntüsü için X11 oturumu gerekiyor. Wayland oturumunda Orvel ekranı okuyamaz.</source>
        <translation>Screenshots need an X11 session. In a Wayland session Orvel cannot read the screen.</translation>
    </message>
    <message>
        <source>Yakalama iptal edildi.</source>
        <translation>Capture cancelled.</translation>
    </message>
    <message>
        <source>Yakalanacak ekran bulunamadı.</source>
        <translation>No screen to capture was found.</translation>
    </message>
    <message>
        <source>Ekran görüntüsü alınamadı: %@</source>
        <translation>Could not take the screenshot: %@</translation>
    </message>
    <message>
        <source>Ekran</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>masaüstünün ekran görüntüsü servisi hata verdi</source>
        <translation>the desktop’s screenshot service reported an error</translation>
    </message>
    <message>
        <source>masaüstünde ekran görüntüsü servisi (xdg-desktop-portal) yok ya da yanıt vermedi</source>
        <translation>the desktop has no screenshot service (xdg-desktop-portal), or it did not answer</translation>
    </message>
    <message>
        <source>masaüstünün verdiği görüntü dosyası okunamadı (%@)</source>
        <translation>the picture file the desktop handed over could not be read (%@)</translation>
    </message>
</context>
<context>
    <name>ScreenCapture</name>
    <message>
        <source>Ekranlara erişilemiyor</source>
        <translation>The screens cannot be reached</translation>
    </message>
    <message>
        <source>Pencere okunamadı</source>
        <translation>The window could not be read</translation>
    </message>
    <message>
        <source>Ekran okunamadı</source>
        <translation>The screen could not be read</translation>
    </message>
    <message>
        <source>Wayland oturumunda ekranın pikselleri X11'den okunamıyor</source>
        <translation>In a Wayland session the screen’s pixels cannot be read through X11</translation>
    </message>
</context>
<context>
    <name>NotchModules</name>
    <message>
        <source>Ekran görüntüsü alındı</source>
        <translation>Screenshot taken</translation>
    </message>
    <message>
        <source>Alan seç · rafa ve panoya düşer</source>
        <translation>Select an area · lands on the shelf and clipboard</translation>
    </message>
    <message>
        <source>%@ klasörüne kaydedilemedi (%@); görüntü panoda.</source>
        <translation>Could not save to %@ (%@); the image is on the clipboard.</translation>
    </message>
</context>
<context>
    <name>NotchModules</name>
    <message>
        <source>Orvel'un uyarıları · hızlı eylemler</source>
        <translation>Orvel's alerts · quick actions</translation>
    </message>
    <message>
        <source>%lld uyarı · bu oturumda</source>
        <translation>%lld alerts · this session</translation>
    </message>
    <message>
        <source>1 uyarı · bu oturumda</source>
        <translation>1 alert · this session</translation>
    </message>
    <message>
        <source>Geçmişi temizle</source>
        <translation>Clear history</translation>
    </message>
    <message>
        <source>Bu oturumda uyarı olmadı</source>
        <translation>No alerts this session</translation>
    </message>
    <message>
        <source>Orvel'un uyarıları burada birikir; başka uygulamaların bildirimleri görünmez.</source>
        <translation>Orvel's alerts collect here; other apps' notifications are not shown.</translation>
    </message>
    <message>
        <source>Zamanlayıcı bitti</source>
        <translation>Timer finished</translation>
    </message>
    <message>
        <source>Tamam</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>+5 dk</source>
        <translation>+5 min</translation>
    </message>
    <message>
        <source>Uyanık tutma da sona erdi</source>
        <translation>Keep-awake has ended too</translation>
    </message>
    <message>
        <source>Durdur</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>%llddk</source>
        <translation>%lldm</translation>
    </message>
    <message>
        <source>%@ kaldı · %@</source>
        <translation>%@ left · %@</translation>
    </message>
    <message>
        <source>1 dk – 8 saat · bitiş saati</source>
        <translation>1 min – 8 hours · end time</translation>
    </message>
    <message>
        <source>Bu süre boyunca uyumasın</source>
        <translation>Stay awake meanwhile</translation>
    </message>
    <message>
        <source>Gün sonu</source>
        <translation>End of day</translation>
    </message>
    <message>
        <source>%lld dk</source>
        <translation>%lld min</translation>
    </message>
    <message>
        <source>%lld saat %lld dk</source>
        <translation>%lld h %lld min</translation>
    </message>
    <message>
        <source>%lld saat</source>
        <translation>%lld h</translation>
    </message>
    <message>
        <source>%lld sa</source>
        <translation>%lld h</translation>
    </message>
    <message>
        <source>%lld,5 sa</source>
        <translation>%lld.5 h</translation>
    </message>
    <message>
        <source>%@'te biter</source>
        <translation>Ends at %@</translation>
    </message>
    <message>
        <source>Bugün %lld tur · seri %lld gün</source>
        <translation>Today %lld rounds · streak %lld days</translation>
    </message>
</context>
<context>
    <name>NotchModules</name>
    <message>
        <source>Müzik</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>Kapak · kontroller · çıkış aygıtı</source>
        <translation>Cover · controls · output device</translation>
    </message>
    <message>
        <source>Oynatıcıya erişilemiyor — oturum veri yolu izin vermedi</source>
        <translation>The player cannot be reached — the session bus refused</translation>
    </message>
    <message>
        <source>Şu an bir şey çalmıyor</source>
        <translation>Nothing is playing right now</translation>
    </message>
    <message>
        <source>Oynatıcıya erişilemiyor</source>
        <translation>The player cannot be reached</translation>
    </message>
    <message>
        <source>Oturum veri yolu Orvel'un oynatıcıyla (MPRIS) konuşmasına izin vermedi; bir korumalı alan ya da veri yolu kuralı engelliyor olabilir.</source>
        <translation>The session bus did not let Orvel talk to the player (MPRIS); a sandbox or a bus policy may be in the way.</translation>
    </message>
    <message>
        <source>Önceki</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Oynat/Duraklat</source>
        <translation>Play/Pause</translation>
    </message>
    <message>
        <source>Sonraki</source>
        <translation>Next</translation>
    </message>
</context>
<context>
    <name>NotchModules</name>
    <message>
        <source>Şarj bağlandı</source>
        <translation>Charger connected</translation>
    </message>
    <message>
        <source>Şarj ayrıldı</source>
        <translation>Charger disconnected</translation>
    </message>
    <message>
        <source>Masaüstü parlaklık ve klavye aydınlatması tuşlarını Orvel'a göstermiyor; bu tuşlar yalnızca X11 oturumunda izlenebilir. Ses seviyesi bunlar olmadan da çalışır.</source>
        <translation>The desktop does not show the brightness and keyboard backlight keys to Orvel; they can be followed only in an X11 session. The volume works without them.</translation>
    </message>
    <message>
        <source>Medya tuşları dinlenemedi. Ses seviyesi çalışmaya devam ediyor.</source>
        <translation>Media keys could not be watched. The volume keeps working.</translation>
    </message>
    <message>
        <source>Ses</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Parlaklık</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Klavye ışığı</source>
        <translation>Keyboard light</translation>
    </message>
    <message>
        <source>Medya tuşları dinlenmiyor</source>
        <translation>Media keys are not watched</translation>
    </message>
    <message>
        <source>İzin iste</source>
        <translation>Ask for permission</translation>
    </message>
    <message>
        <source>Yeniden dene</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Hava durumu için bir hava durumu servisi gerekiyor; bu kurulumda yapılandırılmış bir servis yok.</source>
        <translation>Weather needs a weather service; none is configured in this installation.</translation>
    </message>
    <message>
        <source>Konum istenemiyor: konum servisi (GeoClue) Orvel'u tanımıyor, masaüstü dosyası kurulu değil. Bu bir kurulum eksiği; izin vererek düzeltilemez.</source>
        <translation>The location cannot be requested: the location service (GeoClue) does not know Orvel, as its desktop entry is not installed. This is an installation gap; granting access cannot fix it.</translation>
    </message>
    <message>
        <source>Konum izni bekleniyor. Sorulduğunda izin verirsen hava durumu gelir.</source>
        <translation>Waiting for location permission. Allow it when asked and the weather arrives.</translation>
    </message>
    <message>
        <source>Konum izni verilmedi. Masaüstünün gizlilik ayarlarından konum servislerini açıp Orvel'a izin verebilirsin.</source>
        <translation>Location access was not granted. You can turn on location services and allow Orvel in your desktop’s privacy settings.</translation>
    </message>
    <message>
        <source>Konum saptanamadı. Konum servisi (GeoClue) kurulu ya da açık olmayabilir.</source>
        <translation>The location could not be determined. The location service (GeoClue) may be missing or off.</translation>
    </message>
    <message>
        <source>Hava durumu sunucusuna ulaşılamadı.</source>
        <translation>The weather server could not be reached.</translation>
    </message>
    <message>
        <source>Hava durumu alınamadı: %@</source>
        <translation>Weather unavailable: %@</translation>
    </message>
    <message>
        <source>Ölçüm bekleniyor</source>
        <translation>Waiting for a reading</translation>
    </message>
</context>
<context>
    <name>Weather</name>
    <message>
        <source>Açık</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Parçalı bulutlu</source>
        <translation>Partly cloudy</translation>
    </message>
    <message>
        <source>Kapalı</source>
        <translation>Overcast</translation>
    </message>
    <message>
        <source>Sisli</source>
        <translation>Foggy</translation>
    </message>
    <message>
        <source>Çiseliyor</source>
        <translation>Drizzle</translation>
    </message>
    <message>
        <source>Yağmurlu</source>
        <translation>Rain</translation>
    </message>
    <message>
        <source>Sağanak yağışlı</source>
        <translation>Heavy rain</translation>
    </message>
    <message>
        <source>Karlı</source>
        <translation>Snow</translation>
    </message>
    <message>
        <source>Gök gürültülü sağanak</source>
        <translation>Thunderstorm</translation>
    </message>
    <message>
        <source>Hava durumu yanıtı okunamadı</source>
        <translation>The weather answer could not be read</translation>
    </message>
    <message>
        <source>Hava durumu yanıtı eksik</source>
        <translation>The weather answer is incomplete</translation>
    </message>
    <message>
        <source>Sunucu %lld ile yanıt verdi</source>
        <translation>The server answered with %lld</translation>
    </message>
    <message>
        <source>Konum zaten isteniyor</source>
        <translation>The location is already being requested</translation>
    </message>
</context>
<context>
    <name>NotchModules</name>
    <message>
        <source>İniyor</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>İndi</source>
        <translation>Downloaded</translation>
    </message>
    <message>
        <source>%@ bağlandı</source>
        <translation>%@ connected</translation>
    </message>
    <message>
        <source>%@ ayrıldı</source>
        <translation>%@ disconnected</translation>
    </message>
    <message>
        <source>Bluetooth'a erişilemiyor. BlueZ servisi (bluetoothd) çalışmıyor ya da Orvel'a erişim izni vermedi.</source>
        <translation>Bluetooth cannot be reached. The BlueZ service (bluetoothd) is not running or did not let Orvel in.</translation>
    </message>
    <message>
        <source>Bluetooth okunamıyor</source>
        <translation>Bluetooth cannot be read</translation>
    </message>
    <message>
        <source>Bluetooth bildirimleri kurulamadı; durum 10 saniyede bir okunuyor.</source>
        <translation>Bluetooth notifications could not be set up; the state is read every 10 seconds.</translation>
    </message>
    <message>
        <source>Odaklanma açıldı</source>
        <translation>Focus turned on</translation>
    </message>
    <message>
        <source>Odaklanma kapandı</source>
        <translation>Focus turned off</translation>
    </message>
    <message>
        <source>Odaklanma modu etkin</source>
        <translation>Focus mode is on</translation>
    </message>
    <message>
        <source>Toplantıda kendiliğinden</source>
        <translation>Automatic in meetings</translation>
    </message>
    <message>
        <source>İzin bekliyor — açmak için dokun</source>
        <translation>Waiting for permission — tap to open</translation>
    </message>
    <message>
        <source>Odak durumu okunamıyor</source>
        <translation>Focus state cannot be read</translation>
    </message>
    <message>
        <source>Odaklanma açık</source>
        <translation>Focus is on</translation>
    </message>
    <message>
        <source>Odaklanma kapalı</source>
        <translation>Focus is off</translation>
    </message>
    <message>
        <source>Orvel odak durumunu okuyamıyor; izin verilmemiş.</source>
        <translation>Orvel cannot read the Focus state; permission was not given.</translation>
    </message>
    <message>
        <source>Durum yaklaşık %lld saniyede bir okunuyor.</source>
        <translation>The state is read about every %lld seconds.</translation>
    </message>
    <message>
        <source>Odaklanma açıkken Orvel uyarılarını sessize alabilir — Ayarlar &gt; Uyarılar.</source>
        <translation>While Focus is on, Orvel can silence its alerts — Settings &gt; Alerts.</translation>
    </message>
    <message>
        <source>Orvel yalnızca odakta olup olmadığını okur; hangi mod olduğunu masaüstü söylemiyor.</source>
        <translation>Orvel only reads whether a Focus is on; the desktop does not say which mode.</translation>
    </message>
    <message>
        <source>Odak modu Orvel'dan açılıp kapatılamaz; masaüstü buna izin vermiyor.</source>
        <translation>Focus cannot be switched on or off from Orvel; the desktop does not allow it.</translation>
    </message>
    <message>
        <source>İzin ver</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>İzin isteniyor…</source>
        <translation>Requesting permission…</translation>
    </message>
    <message>
        <source>Odaklanma ayarları</source>
        <translation>Focus settings</translation>
    </message>
</context>
</TS>
