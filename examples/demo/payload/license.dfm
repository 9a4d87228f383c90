object LicensePage: TPoolTemplate
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = '$TITLE$ Setup - License Agreement'
  ClientHeight = 360
  ClientWidth = 495
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poScreenCenter
  object Banner: TPanel
    Left = 0
    Top = 0
    Width = 495
    Height = 58
    BevelOuter = bvNone
    Caption = ''
    Color = clWhite
    TabOrder = 0
    object Heading: TLabel
      Left = 20
      Top = 12
      Width = 440
      Height = 13
      AutoSize = False
      Caption = 'License Agreement'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Subheading: TLabel
      Left = 32
      Top = 31
      Width = 440
      Height = 13
      AutoSize = False
      Caption = 'Please read the license terms before installing $TITLE$.'
    end
  end
  object BannerLine: TBevel
    Left = 0
    Top = 58
    Width = 495
    Height = 2
    Shape = bsTopLine
  end
  object ScrollHint: TLabel
    Left = 20
    Top = 72
    Width = 455
    Height = 13
    AutoSize = False
    Caption = 'Press Page Down or scroll to read the rest of the agreement.'
  end
  object License: TMemo
    Tag = 2
    Left = 20
    Top = 92
    Width = 455
    Height = 168
    ReadOnly = True
    ScrollBars = ssVertical
    TabOrder = 1
  end
  object Accept: TRzCheckBox
    Left = 20
    Top = 274
    Width = 455
    Height = 17
    Hint = 'ACCEPTLICENSE'
    Caption = 'I &accept the terms of the license agreement'
    Enabled = False
    TabOrder = 2
  end
  object ButtonLine: TBevel
    Left = 0
    Top = 313
    Width = 495
    Height = 2
    Shape = bsTopLine
  end
  object Back: TButton
    Tag = 2
    Left = 247
    Top = 326
    Width = 75
    Height = 23
    Caption = '< &Back'
    TabOrder = 20
  end
  object Next: TButton
    Tag = 1
    Left = 322
    Top = 326
    Width = 75
    Height = 23
    Caption = '&Next >'
    Default = True
    Enabled = False
    TabOrder = 21
  end
  object Cancel: TButton
    Tag = 3
    Left = 409
    Top = 326
    Width = 75
    Height = 23
    Cancel = True
    Caption = 'Cancel'
    TabOrder = 22
  end
end
